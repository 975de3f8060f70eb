#pragma once

#include <QPixmap>
#include <QString>
#include <QStringList>

// The language files of the language folder as the options dialog offers them, six to a page.

inline constexpr int Languages_Per_Page = 6;

// The file names (with ".lng") of the language files in `folder`, sorted without regard to case.
// Only regular files are listed: no folders, no links and no read-only files; hidden ones are kept.
QStringList List_Language_Files(const QString& folder);

// Pages needed for `languages` entries: at least one, so that an empty list still shows a page.
int Page_Count(int languages);

// The language a file name stands for: the name without its ".lng".
QString Language_Of(const QString& fileName);

// The flag picture of `language`: "<language>.bmp" in `folder`, else "DefaultFlag.bmp" there;
// empty when neither exists.
QString Flag_Picture_Path(const QString& folder, const QString& language);

// The picture at `path` with the colour of its bottom left pixel transparent, as the toolkit's
// transparent pictures are drawn; a null picture when the file cannot be decoded.
QPixmap Load_Flag_Picture(const QString& path);
