#pragma once

// The built-in English texts of the text table.

#include <QStringList>

// Number of entries of the text table; windows address them by fixed indices. 0 to 132 are the
// original table, the later ones this program's own.
constexpr int Built_In_Text_Count = 220;

// The English texts that fill the table before a language file is applied, in index order.
QStringList Built_In_Texts();
