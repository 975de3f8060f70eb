// The language files offered, their flags, and the language names the settings file can keep.

#include "common/program_values.h"
#include "files/settings_file.h"
#include "options/language_list.h"

#include <QBitmap>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtEndian>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// A 24-bit BMP whose 54-byte header claims `width` x `height` pixels, followed by only
// `pixelBytes` bytes of pixels (by default 154 bytes in all, whatever the header claims).
QByteArray Bmp_Claiming(qint32 width, qint32 height, int pixelBytes = 100)
{
    QByteArray file(54, '\0');
    const auto put32 = [&](int at, quint32 value) { qToLittleEndian(value, file.data() + at); };
    const auto put16 = [&](int at, quint16 value) { qToLittleEndian(value, file.data() + at); };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, quint32(54 + pixelBytes));  // file size
    put32(10, 54);                       // where the pixels start
    put32(14, 40);                       // BITMAPINFOHEADER
    put32(18, quint32(width));
    put32(22, quint32(height));
    put16(26, 1);   // planes
    put16(28, 24);  // bits a pixel
    return file + QByteArray(pixelBytes, '\x55');
}

// The codes of a text, for messages about texts with characters that do not print.
std::string Codes(const QString& text)
{
    QStringList codes;
    for (QChar c : text)
        codes.append(QStringLiteral("U+%1").arg(c.unicode(), 4, 16, QLatin1Char('0')));
    return codes.join(u' ').toStdString();
}

class LanguageFolder : public testing::Test {
protected:
    void Write(const QString& name, const QByteArray& content = "STR000 = x\n")
    {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // A picture in `rest` with its bottom left and top right pixels in `corner`.
    void Write_Picture(const QString& name, QColor corner, QColor rest, QSize size = QSize(48, 48))
    {
        QImage image(size, QImage::Format_RGB888);
        image.fill(rest);
        image.setPixelColor(0, size.height() - 1, corner);
        image.setPixelColor(size.width() - 1, 0, corner);
        ASSERT_TRUE(image.save(folder.filePath(name), "BMP"));
    }
    QString Path(const QString& name) const { return folder.filePath(name); }

    QTemporaryDir folder;
};

TEST_F(LanguageFolder, ListsOnlyWritableRegularLanguageFilesSortedWithoutCase)
{
    for (const char* name : {"English.lng", "deutsch.lng", ".Hidden.lng", "Italiano.lng", "Zulu.lng", "notes.txt",
                             "Upper.LNG", "English.lng.bak", "Français.lng", "日本語.lng",
                             // Names the settings file cannot keep: control characters (C0, DEL, C1)
                             // and U+FFFE, which XML 1.0 does not allow.
                             "Bad\x01name.lng", "Bad\tname.lng", "Bad\nname.lng", "Bad\x7Fname.lng",
                             "Bad\u0085name.lng", "Bad\uFFFEname.lng", "  .lng"})
        Write(QString::fromUtf8(name));
    ASSERT_TRUE(QFile::setPermissions(Path("Italiano.lng"), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    ASSERT_TRUE(QDir(folder.path()).mkdir("Folder.lng"));
    ASSERT_TRUE(QFile::link(Path("Zulu.lng"), Path("Link.lng")));
    ASSERT_TRUE(QFile::link(Path("missing"), Path("Broken.lng")));

    EXPECT_EQ(List_Language_Files(folder.path()), (QStringList{".Hidden.lng", "deutsch.lng", "English.lng",
                                                              "Français.lng", "Zulu.lng", "日本語.lng"}));
}

TEST(LanguageNames, OnlyNamesTheSettingsFileKeepsUnchangedAreStorable)
{
    const QString storable[] = {"English.lng",          "Français.lng",  "日本語.lng",
                                "Español (México).lng", "a&b<c>\"'.lng", " Leading and trailing .lng",
                                "Flag \U0001F1EB\U0001F1F7.lng"};
    for (const QString& name : storable)
        EXPECT_TRUE(Is_Storable_Language_File_Name(name)) << Codes(name);
    const QString refused[] = {
        "Bad\x01name.lng", "Bad\tname.lng", "Bad\nname.lng", "Bad\rname.lng", "Bad\x7Fname.lng", "Bad\x1Fname.lng",
        "Bad\u0080name.lng", "Bad\u009Fname.lng", "Bad\uFFFEname.lng", "Bad\uFFFFname.lng",
        // Unpaired surrogates, as a Windows file name may hold.
        QStringLiteral("Bad") + QChar(0xD800) + QStringLiteral("name.lng"),
        QStringLiteral("Bad") + QChar(0xDC00) + QStringLiteral("name.lng"),
        // Blanks alone do not read back: the reader drops text of white space only.
        "  .lng"};
    for (const QString& name : refused)
        EXPECT_FALSE(Is_Storable_Language_File_Name(name)) << Codes(name);
}

// The rule against the settings file itself, through its own save and load: a storable name is
// saved and read back unchanged (not too loose), and a name without control characters that the
// settings file keeps is storable (not too strict).
TEST(LanguageNames, StorableNamesRoundTripThroughTheSettingsFile)
{
    QTemporaryDir workspace;
    ASSERT_TRUE(workspace.isValid());
    const QString names[] = {"Français.lng", "日本語.lng", "Español (México).lng", "a&b<c>\"'.lng", "]]>.lng",
                             " Leading and trailing .lng", "Flag \U0001F1EB\U0001F1F7.lng", "Bad\x01name.lng",
                             "Bad\tname.lng", "Bad\nname.lng", "Bad\x7Fname.lng", "Bad\u0085name.lng",
                             "Bad\uFFFEname.lng", QStringLiteral("Bad") + QChar(0xDC00) + QStringLiteral("name.lng"),
                             "  .lng"};
    for (const QString& name : names) {
        ProgramValues values;
        values.Workspace_Dir = workspace.path();
        values.Language_Name = Language_Of(name);
        QFile::remove(workspace.filePath(Settings_File_Name));
        QString error;
        const bool saved = Save_Setting(values, &error);
        const bool kept =
            saved && Read_Settings(workspace.filePath(Settings_File_Name)).Language_Name == values.Language_Name;
        const bool control = std::any_of(values.Language_Name.begin(), values.Language_Name.end(),
                                         [](QChar c) { return c.category() == QChar::Other_Control; });
        if (Is_Storable_Language_File_Name(name)) {
            EXPECT_TRUE(kept) << Codes(name) << " " << error.toStdString();
        } else {
            EXPECT_TRUE(control || !kept) << Codes(name);
        }
    }
    for (const QString& name : {QStringLiteral("Français.lng"), QStringLiteral("日本語.lng")}) {
        ProgramValues values;
        values.Workspace_Dir = workspace.path();
        values.Language_Name = Language_Of(name);
        ASSERT_TRUE(Save_Setting(values, nullptr));
        EXPECT_EQ(Read_Settings(workspace.filePath(Settings_File_Name)).Language_Name, Language_Of(name));
    }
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

// Every pixel of `picture` is either transparent or opaque in `colour`: nothing blended.
void Expect_Only_Transparent_Or(const QImage& picture, QRgb colour)
{
    int others = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            others += qAlpha(pixel) != 0 && pixel != colour;
        }
    }
    EXPECT_EQ(others, 0);
}

TEST_F(LanguageFolder, LargerPictureIsShrunkToTheSlotKeepingItsProportionsAndTransparentCorner)
{
    const std::pair<QSize, QSize> cases[] = {{{200, 100}, {48, 24}}, {{30, 300}, {4, 48}}, {{49, 48}, {48, 47}},
                                             {{4096, 3}, {48, 1}},   {{2, 4096}, {1, 48}}};
    for (const auto& [size, shown] : cases) {
        SCOPED_TRACE(testing::Message() << size.width() << " x " << size.height());
        Write_Picture("Flag.bmp", Qt::magenta, Qt::red, size);
        const QImage picture = Load_Flag_Picture(Path("Flag.bmp")).toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(picture.size(), shown);
        // The bottom left pixel is the original's, so the transparent colour is the one it names.
        EXPECT_EQ(qAlpha(picture.pixel(0, shown.height() - 1)), 0);
        if (shown.width() > 1 && shown.height() > 1) {
            EXPECT_EQ(qAlpha(picture.pixel(shown.width() - 1, 0)), 0);
            EXPECT_EQ(picture.pixel(shown.width() / 2, shown.height() / 2), qRgb(255, 0, 0));
        }
        Expect_Only_Transparent_Or(picture, qRgb(255, 0, 0));
    }
}

TEST_F(LanguageFolder, ShrunkFlagOnATransparentBackgroundKeepsNoFringe)
{
    // A flag drawn on a background in the transparent colour, its edges between the slot's pixels.
    QImage image(200, 100, QImage::Format_RGB888);
    image.fill(Qt::magenta);
    for (int y = 17; y < 83; ++y)
        for (int x = 30; x < 171; ++x)
            image.setPixelColor(x, y, Qt::red);
    ASSERT_TRUE(image.save(Path("Flag.bmp"), "BMP"));

    const QImage picture = Load_Flag_Picture(Path("Flag.bmp")).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(picture.size(), QSize(48, 24));
    EXPECT_EQ(qAlpha(picture.pixel(0, 23)), 0);
    EXPECT_EQ(qAlpha(picture.pixel(47, 0)), 0);
    EXPECT_EQ(picture.pixel(24, 12), qRgb(255, 0, 0));
    Expect_Only_Transparent_Or(picture, qRgb(255, 0, 0));
}

TEST_F(LanguageFolder, PictureWhoseHeaderClaimsAnAbsurdSizeIsEmpty)
{
    Write("Huge.bmp", Bmp_Claiming(5700, 5700));
    ASSERT_EQ(QFileInfo(Path("Huge.bmp")).size(), 154);
    // The header reads as crafted, and the toolkit would decode the picture in its claimed size.
    ASSERT_EQ(QImageReader(Path("Huge.bmp")).size(), QSize(5700, 5700));
    EXPECT_TRUE(Load_Flag_Picture(Path("Huge.bmp")).isNull());

    // Too wide or too high alone, drawn top down (a negative height), or beyond what the toolkit reads.
    const QSize claims[] = {{4097, 1}, {1, 4097}, {5700, -5700}, {100000, 100000}};
    for (const QSize& claim : claims) {
        SCOPED_TRACE(testing::Message() << claim.width() << " x " << claim.height());
        Write("Huge.bmp", Bmp_Claiming(claim.width(), claim.height()));
        EXPECT_TRUE(Load_Flag_Picture(Path("Huge.bmp")).isNull());
    }
}

TEST_F(LanguageFolder, PictureAtTheSizeLimitIsStillShown)
{
    // A short file whose header claims the largest size taken: the toolkit decodes what is there.
    Write("Wide.bmp", Bmp_Claiming(4096, 1, 4096 * 3));
    const QPixmap picture = Load_Flag_Picture(Path("Wide.bmp"));
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(48, 1));
}

TEST_F(LanguageFolder, PictureThatCannotBeDecodedIsEmpty)
{
    Write("Broken.bmp", "BM this is no bitmap");
    EXPECT_TRUE(Load_Flag_Picture(Path("Broken.bmp")).isNull());
    EXPECT_TRUE(Load_Flag_Picture(Path("absent.bmp")).isNull());
}

}  // namespace
