#include "options/language_list.h"

#include "common/program_values.h"
#include "files/settings_file.h"

#include <QBitmap>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <algorithm>

namespace {

const QString Extension = QStringLiteral(".lng");

// The user may not write the file, or it is marked read-only by its owner's permission: the
// second also holds for root, who may write every file.
bool Is_Read_Only(const QFileInfo& file)
{
    return !file.isWritable() || !file.permissions().testFlag(QFileDevice::WriteOwner);
}

// Flags are 48 x 48: a header claiming more than 4096 on a side (16 megapixels, 64 MB decoded) is no flag.
constexpr int Flag_Side_Limit = 4096;

bool Is_Absurd_Flag_Size(QSize size)
{
    return size.width() > Flag_Side_Limit || size.height() > Flag_Side_Limit;
}

// `image` shrunk to `size` by taking, for every pixel, the nearest one of the original. The first
// and last rows and columns are those of the original, so the bottom left pixel, whose colour is
// the transparent one, keeps its colour; no colour is blended with another, so every pixel of
// that colour in the original stays exactly that colour.
QImage Shrink(const QImage& image, QSize size)
{
    QImage shrunk(size, image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    // The source index of target index `i` of `count`, first to first and last to last; a single
    // row is the bottom one, a single column the left one.
    const auto source = [](int i, int count, int sourceCount, int single) {
        return count == 1 ? single : int((qint64(i) * (sourceCount - 1) * 2 + (count - 1)) / (qint64(count - 1) * 2));
    };
    for (int y = 0; y < size.height(); ++y) {
        const int sourceY = source(y, size.height(), image.height(), image.height() - 1);
        for (int x = 0; x < size.width(); ++x)
            shrunk.setPixel(x, y, image.pixel(source(x, size.width(), image.width(), 0), sourceY));
    }
    return shrunk;
}

}  // namespace

bool Is_Storable_Language_File_Name(const QString& fileName)
{
    const QString language = Language_Of(fileName);
    if (std::any_of(language.begin(), language.end(), [](QChar c) { return c.category() == QChar::Other_Control; }))
        return false;
    // The settings file's own test, as `Save_Setting` makes it before writing: the document made
    // from the value must read back as that value. It refuses what XML 1.0 cannot carry (U+FFFE,
    // U+FFFF, unpaired surrogates) and what the reader does not give back (a name of blanks only).
    ProgramValues values;
    values.Language_Name = language;
    return Parse_Settings(Settings_Document(values)).Language_Name == language;
}

QStringList List_Language_Files(const QString& folder)
{
    QStringList names;
    const QFileInfoList entries = QDir(folder).entryInfoList(
        {QStringLiteral("*") + Extension}, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot | QDir::CaseSensitive);
    for (const QFileInfo& entry : entries) {
        if (!entry.isSymLink() && entry.isFile() && !Is_Read_Only(entry)
            && Is_Storable_Language_File_Name(entry.fileName()))
            names.append(entry.fileName());
    }
    std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return names;
}

int Page_Count(int languages)
{
    return std::max(1, (languages + Languages_Per_Page - 1) / Languages_Per_Page);
}

QString Language_Of(const QString& fileName)
{
    return fileName.chopped(Extension.size());
}

QString Flag_Picture_Path(const QString& folder, const QString& language)
{
    for (const QString& name : {language + QStringLiteral(".bmp"), QStringLiteral("DefaultFlag.bmp")}) {
        const QString path = Join_Path(folder, name);
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

QPixmap Load_Flag_Picture(const QString& path)
{
    // The size comes from the header, before anything is decoded. A picture whose format cannot
    // tell its size first is decoded within the reader's allocation limit, which this program
    // leaves at the toolkit's default (128 MB); it is the same for the whole process, so it is not
    // set here for the flags alone.
    QImageReader reader(path);
    if (Is_Absurd_Flag_Size(reader.size()))
        return {};
    // No scaled size is asked of the reader: for a BMP it decodes the whole picture all the same,
    // then scales it smoothly, blending the transparent colour into the picture's edges.
    QImage image = reader.read();
    if (image.isNull())
        return {};
    const QSize slot(Flag_Slot_Size, Flag_Slot_Size);
    if (image.width() > slot.width() || image.height() > slot.height())
        image = Shrink(image, image.size().scaled(slot, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    QPixmap picture = QPixmap::fromImage(image);
    picture.setMask(picture.createMaskFromColor(image.pixelColor(0, image.height() - 1), Qt::MaskInColor));
    return picture;
}
