#pragma once

// The rules of the communication parameters dialog, on the values its controls hold.

#include "device_config/parameter_set.h"

#include <optional>

// Number of address octets the dialog checks: address, subnet mask and gateway, four each.
inline constexpr int Checked_Octet_Count = 12;

// The octet that stops the dialog's checks: its position among the twelve (address first to
// fourth, mask, gateway), the first whose text is not a decimal number from 0 to 255. Only the
// Ethernet model's values are checked, and the gateway only when it is used.
std::optional<int> First_Failing_Octet(const ParameterTexts& values);

// The element texts the dialog stores: list positions as decimal text (-1 for no selection),
// the octet texts exactly as typed, "1" or "0" for the gateway.
ParGenTexts Dialog_ParGen_Texts(const ParameterTexts& values);
