#include "options/language_list.h"

#include "shell/program_values.h"

#include <QBitmap>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <algorithm>

namespace {

const QString Extension = QStringLiteral(".lng");

// The user may not write the file, or it is marked read-only by its owner's permission: the
// second also holds for root, who may write every file.
bool Is_Read_Only(const QFileInfo& file)
{
    return !file.isWritable() || !file.permissions().testFlag(QFileDevice::WriteOwner);
}

}  // namespace

QStringList List_Language_Files(const QString& folder)
{
    QStringList names;
    const QFileInfoList entries = QDir(folder).entryInfoList(
        {QStringLiteral("*") + Extension}, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot | QDir::CaseSensitive);
    for (const QFileInfo& entry : entries) {
        if (!entry.isSymLink() && entry.isFile() && !Is_Read_Only(entry))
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
    const QImage image(path);
    if (image.isNull())
        return {};
    QPixmap picture = QPixmap::fromImage(image);
    picture.setMask(picture.createMaskFromColor(image.pixelColor(0, image.height() - 1), Qt::MaskInColor));
    return picture;
}
