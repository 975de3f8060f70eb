#pragma once

#include <QStringList>

// Number of entries of the text table; windows address them by the fixed indices 0 to 132.
constexpr int Built_In_Text_Count = 133;

// The English texts that fill the table before a language file is applied, in index order.
QStringList Built_In_Texts();
