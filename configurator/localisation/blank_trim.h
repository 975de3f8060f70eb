#pragma once

// The trimming that the language files and the version answer share.

#include <QStringView>

// Drops blanks and control characters (codes up to 32) from both ends, as the language files and
// the version answer are trimmed.
QStringView Trim_Blanks(QStringView text);
