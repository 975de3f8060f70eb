#pragma once

// The read-back files: their names, their making, and their comparison with what was written.

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <vector>

// Read-back files carry the local date and time in their names: year, month, day, hour, minute,
// second and millisecond in decimal without leading zeros, then ".b79".

// "USB<numbers>.b79" in the folder of the firmware file.
QString Firmware_ReadBack_Name(const QString& firmwareFile, const QDateTime& now);

// The project file's full name followed by "ParGen_<numbers>.b79", in the same folder.
QString Project_ReadBack_Name(const QString& projectFile, const QDateTime& now);

// Makes the read-back file `name` as this run's own (created exclusively, empty), so that runs at
// once with the same folder never share one: when the name is taken, the name with "-2", "-3", ...
// put before ".b79". Returns the path made, empty when none could be made.
QString Create_ReadBack_File(const QString& name);

// Whether the read-back file starts with the bytes written (anything beyond their length is
// ignored). A file that cannot be opened is a mismatch. The read-back file is deleted in any case.
// `firstDifference`, when given, receives the offset of the first byte that differs or is missing.
bool CompareFiles(const std::vector<uint8_t>& written, const QString& readBack, int64_t* firstDifference = nullptr);
