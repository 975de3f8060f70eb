#pragma once

#include <string>
#include <string_view>

// serupdate's three status lines, each a caption and a word: "INIT : OK". The words are fixed
// English words: its window, its records and its progress lines carry them, and the configurator
// keeps them so in its history and shows them in the chosen language.
enum class Status_Line { Init, Firmware, Project };

namespace Status_Word {
// Every line's.
inline constexpr char Ok[] = "OK";
inline constexpr char Waiting[] = "Waiting...";
inline constexpr char Error[] = "Error";
inline constexpr char Protection[] = "PROTECTION";
// The init line's.
inline constexpr char Device_Not_Found[] = "Device Not Found";
// The firmware and the project line's, while a phase runs and when it ends.
inline constexpr char Not_Used[] = "Not Used";
inline constexpr char Write_In_Progress[] = "Write in Progress...";
inline constexpr char Read_In_Progress[] = "Read in Progress...";
inline constexpr char Error_After_Read[] = "Error After Read";
inline constexpr char Erase_Memory[] = "Erase Memory";
// A phase's file that is missing, or refused before anything is erased or written.
inline constexpr char Firmware_Not_Found[] = "File Firmware not found";
inline constexpr char Project_Not_Found[] = "File Project not found";
inline constexpr char Firmware_Empty[] = "File Firmware empty";
inline constexpr char Project_Empty[] = "File Project empty";
inline constexpr char Firmware_Too_Large[] = "File Firmware too large";  // longer than its device area
inline constexpr char Project_Too_Large[] = "File Project too large";
// A result's words for a line the run never reached, and for one cut short.
inline constexpr char Not_Run[] = "Not Run";
inline constexpr char Interrupted[] = "Interrupted";
}  // namespace Status_Word

// "INIT :", "FIRMWARE :", "PROJECT :".
std::string_view Status_Line_Caption(Status_Line line);
// The line as shown: "INIT : OK".
std::string Status_Line_Text(Status_Line line, std::string_view word);
// The word of a line as shown ("OK" of "INIT : OK"); a text without a caption is a word itself.
std::string_view Status_Line_Word(std::string_view text);
