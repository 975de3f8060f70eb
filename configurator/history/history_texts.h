#pragma once

// Entries of the text table for the update history, past the original table.
inline constexpr int Text_History_Title = 135;
inline constexpr int Text_History_Export = 136;
inline constexpr int Text_History_Close = 137;
inline constexpr int Text_History_Date = 138;
inline constexpr int Text_History_Run = 139;
inline constexpr int Text_History_Port = 140;
inline constexpr int Text_History_Result = 141;
inline constexpr int Text_History_Details = 142;
inline constexpr int Text_History_Not_Written = 143;
inline constexpr int Text_History_Not_Exported = 144;
// Why an export was refused.
inline constexpr int Text_Export_Kept_File = 173;
inline constexpr int Text_Export_Not_A_File = 174;
