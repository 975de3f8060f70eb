#pragma once

// Reading a decimal number from the parameter file's texts.

#include <QStringView>
#include <optional>

// Reads `text` as a decimal integer. Accepted: an optional "+" or "-" followed by one or more
// ASCII digits 0-9, and nothing else (no blanks, no hexadecimal, no thousands separators), whose
// value lies within the 32-bit signed range. Anything else is not a number and gives nothing.
// Every reader of the parameter file uses this one rule.
std::optional<int> Read_Decimal(QStringView text);
