#include "options/language_list.h"

#include <QBitmap>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class LanguageFolder : public testing::Test {
protected:
    void Write(const QString& name, const QByteArray& content = "STR000 = x\n")
    {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    void Write_Picture(const QString& name, QColor corner, QColor rest)
    {
        QImage image(48, 48, QImage::Format_RGB888);
        image.fill(rest);
        image.setPixelColor(0, 47, corner);
        image.setPixelColor(47, 0, corner);
        ASSERT_TRUE(image.save(folder.filePath(name), "BMP"));
    }
    QString Path(const QString& name) const { return folder.filePath(name); }

    QTemporaryDir folder;
};

TEST_F(LanguageFolder, ListsOnlyWritableRegularLanguageFilesSortedWithoutCase)
{
    for (const char* name : {"English.lng", "deutsch.lng", ".Hidden.lng", "Italiano.lng", "Zulu.lng", "notes.txt",
                             "Upper.LNG", "English.lng.bak"})
        Write(name);
    ASSERT_TRUE(QFile::setPermissions(Path("Italiano.lng"), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    ASSERT_TRUE(QDir(folder.path()).mkdir("Folder.lng"));
    ASSERT_TRUE(QFile::link(Path("Zulu.lng"), Path("Link.lng")));
    ASSERT_TRUE(QFile::link(Path("missing"), Path("Broken.lng")));

    EXPECT_EQ(List_Language_Files(folder.path()), (QStringList{".Hidden.lng", "deutsch.lng", "English.lng", "Zulu.lng"}));
}

TEST_F(LanguageFolder, MissingFolderGivesNoLanguage)
{
    EXPECT_TRUE(List_Language_Files(Path("absent")).isEmpty());
}

TEST(LanguagePages, SixToAPageAndAlwaysOnePage)
{
    const std::pair<int, int> cases[] = {{0, 1}, {1, 1}, {6, 1}, {7, 2}, {12, 2}, {13, 3}};
    for (const auto& [languages, pages] : cases)
        EXPECT_EQ(Page_Count(languages), pages) << languages;
    EXPECT_EQ(Language_Of("deutsch.lng"), "deutsch");
}

TEST_F(LanguageFolder, FlagOfItsOwnElseTheDefaultElseNone)
{
    EXPECT_TRUE(Flag_Picture_Path(folder.path(), "Italiano").isEmpty());
    Write_Picture("DefaultFlag.bmp", Qt::white, Qt::gray);
    EXPECT_EQ(Flag_Picture_Path(folder.path(), "Italiano"), Path("DefaultFlag.bmp"));
    Write_Picture("Italiano.bmp", Qt::white, Qt::green);
    EXPECT_EQ(Flag_Picture_Path(folder.path(), "Italiano"), Path("Italiano.bmp"));
    // A folder of the flag's name is no picture.
    ASSERT_TRUE(QDir(folder.path()).mkdir("Deutsch.bmp"));
    EXPECT_EQ(Flag_Picture_Path(folder.path(), "Deutsch"), Path("DefaultFlag.bmp"));
}

TEST_F(LanguageFolder, PictureIsTransparentInTheColourOfItsBottomLeftPixel)
{
    Write_Picture("Flag.bmp", Qt::magenta, Qt::red);
    const QImage picture = Load_Flag_Picture(Path("Flag.bmp")).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(picture.size(), QSize(48, 48));
    EXPECT_EQ(qAlpha(picture.pixel(0, 47)), 0);
    EXPECT_EQ(qAlpha(picture.pixel(47, 0)), 0);
    EXPECT_EQ(picture.pixel(10, 10), qRgb(255, 0, 0));
}

TEST_F(LanguageFolder, PictureThatCannotBeDecodedIsEmpty)
{
    Write("Broken.bmp", "BM this is no bitmap");
    EXPECT_TRUE(Load_Flag_Picture(Path("Broken.bmp")).isNull());
    EXPECT_TRUE(Load_Flag_Picture(Path("absent.bmp")).isNull());
}

}  // namespace
