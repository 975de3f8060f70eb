#pragma once

// Checking and reading a phase's file before anything is sent.

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

// Bytes that each device area takes: the firmware goes into the program area (0x4000 to 0x23FFF),
// the configuration image into the project area (0x24000 to 0x27FFF). The worker refuses a longer
// file as well; checking here first lets the phase's line say why, before anything is sent.
constexpr int64_t Firmware_Area_Bytes = 0x20000;
constexpr int64_t Project_Area_Bytes = 0x4000;

// The status code that refuses a phase's file before anything is erased or written: "not found",
// "empty", "too large" for its area, or "Error" for a path that is no regular file (a device or a
// folder would be sent as nothing at all). None when the file may be sent. Only the size is looked
// at, never the contents.
std::optional<int> Refused_File_Code(const QString& path, int64_t areaBytes);

// The whole file as it is now, read once: what the phase sends, compares and records. None when it
// cannot be read, is no regular file or is longer than `areaBytes`.
std::optional<std::vector<uint8_t>> Read_Phase_File(const QString& path, int64_t areaBytes);
