#pragma once

// Entries of the text table for the update history, past the original table.
inline constexpr int Text_History_Title = 140;
inline constexpr int Text_History_Export = 141;
inline constexpr int Text_History_Close = 142;
inline constexpr int Text_History_Date = 143;
inline constexpr int Text_History_Run = 144;
inline constexpr int Text_History_Port = 145;
inline constexpr int Text_History_Result = 146;
inline constexpr int Text_History_Details = 147;
inline constexpr int Text_History_Not_Written = 148;
inline constexpr int Text_History_Not_Exported = 149;
