#pragma once

// The user-interface text table and the language files that replace its texts.

#include "common/program_values.h"

#include <QString>

// Empties `Texts`, fills it with the built-in English texts in index order and sets `Texts_Count`.
void Load_Default_Texts(ProgramValues& values);

// Far larger than any language file (a table of a few hundred texts is some 30 KB), and small
// enough that reading one costs a fraction of a second and some tens of megabytes at most.
inline constexpr qint64 Lng_File_Size_Limit = 16 << 20;
// Said with the path of a language file that is larger than the limit.
inline constexpr int Text_Language_File_Too_Large = 175;

// Applies the language file at `path` to `Texts`: each entry line replaces one text, a later line
// for the same index winning. A file that cannot be read changes nothing; nor does one larger
// than Lng_File_Size_Limit, for which the reason is returned (empty otherwise).
QString Read_Lng_File(ProgramValues& values, const QString& path);

// Fills `Texts` anew for `Language_Name`: the built-in texts, then its file in `Language_Dir`.
// Without that file `Language_Name` becomes "English" and "English.lng" is applied if present.
// The toolkit's own texts follow (Load_Toolkit_Texts). Returns what Read_Lng_File says of the
// file, with its path; empty when it was applied.
QString Load_Language(ProgramValues& values);
