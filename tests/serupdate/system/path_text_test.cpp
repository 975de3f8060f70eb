// A path's bytes carried as text and back: every byte string comes back as it was.

#include "system/path_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

TEST(PathText, EveryByteStringComesBackAsItWas)
{
    const QByteArray cases[] = {
        "",
        "/dev/ttyUSB0",
        "/tmp/port-\xFF",
        "/tmp/\xC3\xBC-valid-\xE2\x82\xAC",  // valid UTF-8 stays as it is
        "\xC3",                               // a sequence cut short
        "\xC0\xAF",                           // an overlong "/"
        "\xED\xA0\x80",                       // a surrogate written as UTF-8
        "\xF4\x90\x80\x80",                   // beyond U+10FFFF
        "\xF0\x9F\x98\x80 and \x80\xBF\xFE",  // a character beyond the first plane, then stray bytes
    };
    for (const QByteArray& bytes : cases) {
        SCOPED_TRACE(bytes.toHex().toStdString());
        EXPECT_EQ(Path_Bytes(Path_Text(bytes)), bytes);
    }
    QByteArray all;
    for (int byte = 1; byte < 256; ++byte)
        all += static_cast<char>(byte);
    EXPECT_EQ(Path_Bytes(Path_Text(all)), all);
}

TEST(PathText, ValidUtf8IsItsTextAndOtherBytesAreEscapedOneByOne)
{
    EXPECT_EQ(Path_Text("/dev/ttyUSB0"), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(Path_Text("\xC3\xBC"), QStringLiteral("\u00FC"));
    EXPECT_TRUE(Is_Utf8_Path(Path_Text("/tmp/\xC3\xBC")));

    const QString text = Path_Text("a\xFF\xC3z");
    ASSERT_EQ(text.size(), 4);
    EXPECT_EQ(text.at(1).unicode(), 0xDCFF);
    EXPECT_EQ(text.at(2).unicode(), 0xDCC3);
    EXPECT_FALSE(Is_Utf8_Path(text));
    EXPECT_EQ(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact), QByteArray(R"(["a\udcff\udcc3z"])"))
        << "a record shows each such byte";
    EXPECT_EQ(Path_Bytes(QStringLiteral("/dev/ttyUSB0")), QByteArray("/dev/ttyUSB0"));
}

}  // namespace
