#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

// The four operation places of the updaters' command lines, in their order: each holds its own
// word ("FW", "FR", "PW", "PR") when the operation is asked for, "NO" when it is not. "NO NO NO PR"
// alone reads the configuration from the device.
enum class Operation { Firmware_Write, Firmware_Read, Project_Write, Project_Read };
inline constexpr std::array<Operation, 4> All_Operations{Operation::Firmware_Write, Operation::Firmware_Read,
                                                         Operation::Project_Write, Operation::Project_Read};
inline constexpr char Operation_Off[] = "NO";

// Which of the four are asked for, in the order of their places.
using Operation_Set = std::array<bool, 4>;

std::string_view Operation_Word(Operation operation);
// The four words, such as "FW NO PW PR".
std::string Operation_Words(const Operation_Set& asked);
// What a word in the place of `operation` says: true for its own word, false for "NO", nothing for
// any other. ASCII letters are taken in either case ("fw" is "FW"); nothing else is changed.
std::optional<bool> Read_Operation_Word(Operation operation, std::string_view word);
