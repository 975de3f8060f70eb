#pragma once

#include "common/program_values.h"

#include <QString>

// The user-interface text table and the language files that replace its texts.

// Empties `Texts`, fills it with the built-in English texts in index order and sets `Texts_Count`.
void Load_Default_Texts(ProgramValues& values);

// Applies the language file at `path` to `Texts`: each entry line replaces one text, a later line
// for the same index winning. A file that cannot be read changes nothing.
void Read_Lng_File(ProgramValues& values, const QString& path);

// Fills `Texts` anew for `Language_Name`: the built-in texts, then its file in `Language_Dir`.
// Without that file `Language_Name` becomes "English" and "English.lng" is applied if present.
// The toolkit's own texts follow (Load_Toolkit_Texts).
void Load_Language(ProgramValues& values);
