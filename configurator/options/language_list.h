#pragma once

// The language files of the language folder as the options dialog offers them, six to a page.

#include <QPixmap>
#include <QString>
#include <QStringList>

inline constexpr int Languages_Per_Page = 6;

// The side of the square slot a flag picture is shown in.
inline constexpr int Flag_Slot_Size = 48;

// The file names (with ".lng") of the language files in `folder`, sorted without regard to case.
// Only regular files are listed: no folders, no links and no read-only files; hidden ones are kept.
// Names that fail `Is_Storable_Language_File_Name` are left out.
QStringList List_Language_Files(const QString& folder);

// Whether the language of `fileName` (see `Language_Of`) can be chosen: it holds no control
// character (C0, DEL or C1) and the settings file gives it back unchanged. A chosen language that
// the settings file cannot keep would make it refuse to save, and every setting of the session
// would be lost at close.
bool Is_Storable_Language_File_Name(const QString& fileName);

// Pages needed for `languages` entries: at least one, so that an empty list still shows a page.
int Page_Count(int languages);

// The language a file name stands for: the name without its ".lng".
QString Language_Of(const QString& fileName);

// The flag picture of `language`: "<language>.bmp" in `folder`, else "DefaultFlag.bmp" there;
// empty when neither exists.
QString Flag_Picture_Path(const QString& folder, const QString& language);

// The picture at `path` with the colour of its bottom left pixel transparent, as the toolkit's
// transparent pictures are drawn; a null picture when the file cannot be decoded or its header
// claims an absurd size. A picture larger than the flag slot is scaled down to fit it, keeping its
// proportions; one that fits is kept as it is.
QPixmap Load_Flag_Picture(const QString& path);
