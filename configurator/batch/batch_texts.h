/*
 * Holds the indexes that the batch code hands to Text() instead of bare numbers, as Writes_Text
 * does with 176, 177 and 178 for its three labels. A value changed here without moving its table
 * entry shows another entry's wording.
 */
#pragma once

// Entries of the text table for the batch update, past the original table.
inline constexpr int Text_Batch_Title = 153;
inline constexpr int Text_Batch_Description = 154;
inline constexpr int Text_Batch_Plug_And_Go = 155;
inline constexpr int Text_Batch_Start = 156;
inline constexpr int Text_Batch_Adapter = 157;
inline constexpr int Text_Batch_Device = 158;
inline constexpr int Text_Batch_Phase = 159;
inline constexpr int Text_Batch_Progress = 160;
inline constexpr int Text_Batch_Init = 161;
inline constexpr int Text_Batch_Stop_Runs = 162;
inline constexpr int Text_Batch_Serial_Only = 163;
inline constexpr int Text_Batch_No_Port = 164;
inline constexpr int Text_Batch_Ports = 165;
inline constexpr int Text_Batch_Write = 166;
inline constexpr int Text_Batch_Read = 167;
// The numbering jumps from 167 to 176 and later from 178 to 180, so look in the table before
// giving 168 to 175 or 179 to a new text.
inline constexpr int Text_Batch_Configuration = 176;
inline constexpr int Text_Batch_Firmware = 177;
inline constexpr int Text_Batch_Image_Sha256 = 178;
inline constexpr int Text_Batch_Firmware_Unfinished = 180;
inline constexpr int Text_Batch_Firmware_Not_Compared = 181;
inline constexpr int Text_Batch_Configuration_Unfinished = 182;
inline constexpr int Text_Batch_Configuration_Not_Compared = 183;
inline constexpr int Text_Batch_Held_Before = 184;
inline constexpr int Text_Batch_Ports_Running = 185;
