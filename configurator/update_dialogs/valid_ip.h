#pragma once

// The check of a dotted IPv4 address as the Ethernet update dialog takes it.

#include <QString>

// Whether `text` is a dotted IPv4 address: four parts, blanks around each allowed, each a decimal
// number from 0 to 255. The trimmed parts are returned through `part1` to `part4` (also when the
// answer is false, as far as they were found).
bool Valid_IP(const QString& text, QString& part1, QString& part2, QString& part3, QString& part4);
