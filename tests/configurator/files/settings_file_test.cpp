// The settings file: reading each value, a path that is no file, saving.

#include "common/program_values.h"
#include "files/settings_file.h"
#include "files/xml_input.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <sys/stat.h>

namespace {

// One row of the table behind SettingsReading. The content goes into a temporary file,
// Read_Settings reads it back, and each remaining field is compared with one member of the result.
// The rows are filled by position, so a new field belongs at the end with a default value; put
// anywhere else it would shift the values of the existing rows.
struct SettingsCase {
    const char* name;
    const char* content;  // nullptr: no file at all
    const char* project;
    const char* ip;
    const char* language;
    bool internet;
    bool update;
    // Rows that end after the two flags rely on this default and so expect an empty port.
    const char* port = "";  // no port preferred
};

// Holds no lastport element, so the row that uses it also shows that a file without a port still
// gives its other values.
const char* const Full_Document =
    "<Conf_Settings><lastproj><projectname>Plant1</projectname></lastproj>"
    "<lastipadd><ipaddress>10.1.2.3</ipaddress></lastipadd>"
    "<lastlang><language>Italiano</language></lastlang>"
    "<lastinternet><enable_internet>1</enable_internet><enable_update>1</enable_update></lastinternet>"
    "</Conf_Settings>";

const SettingsCase Cases[] = {
    {"no file", nullptr, "", "192.168.2.205", "English", false, false},
    {"every value", Full_Document, "Plant1", "10.1.2.3", "Italiano", true, true},
    {"the last port", "<Conf_Settings><lastport><port>/dev/ttyUSB0</port></lastport></Conf_Settings>", "",
     "192.168.0.88", "English", false, false, "/dev/ttyUSB0"},
    // What an older program meets in a newer file: elements it does not know, before, between and
    // after its own, are passed over.
    {"unknown elements are passed over",
     "<Conf_Settings><lastport><port>/dev/ttyS0</port></lastport><lastproj><projectname>Plant1</projectname></lastproj>"
     "<newer><ipaddress>10.9.9.9</ipaddress></newer><lastipadd><ipaddress>10.1.2.3</ipaddress></lastipadd>"
     "<lastlang><language>Italiano</language><port>x</port></lastlang>"
     "<lastinternet><enable_internet>1</enable_internet><enable_update>1</enable_update></lastinternet>"
     "<lastport><port>/dev/ttyUSB9</port></lastport></Conf_Settings>",
     "Plant1", "10.1.2.3", "Italiano", true, true, "/dev/ttyS0"},
    {"empty root", "<Conf_Settings/>", "", "192.168.0.88", "English", false, false},
    {"missing lastipadd",
     "<Conf_Settings><lastproj><projectname>A</projectname></lastproj>"
     "<lastlang><language>Deutsch</language></lastlang>"
     "<lastinternet><enable_internet>1</enable_internet><enable_update>0</enable_update></lastinternet></Conf_Settings>",
     "A", "192.168.0.88", "Deutsch", true, false},
    {"flag texts other than 1",
     "<Conf_Settings><lastinternet><enable_internet>true</enable_internet><enable_update> 1</enable_update></lastinternet></Conf_Settings>",
     "", "192.168.0.88", "English", false, false},
    {"enable_update read without enable_internet",
     "<Conf_Settings><lastinternet><enable_update>1</enable_update></lastinternet></Conf_Settings>",
     "", "192.168.0.88", "English", false, true},
    {"missing lastinternet clears both flags",
     "<Conf_Settings><lastproj><projectname>B</projectname></lastproj></Conf_Settings>",
     "B", "192.168.0.88", "English", false, false},
    {"not well-formed gives element defaults", "<Conf_Settings><lastproj><projectname>X</lastproj>",
     "", "192.168.0.88", "English", false, false},
    {"binary garbage", "\x01\xff\xfe<<>>garbage\x7f\x80", "", "192.168.0.88", "English", false, false},
    {"empty file", "", "", "192.168.0.88", "English", false, false},
    {"root of any name, first of equal children counts",
     "<Other><lastlang><language>First</language><language>Second</language></lastlang>"
     "<lastlang><language>Third</language></lastlang></Other>",
     "", "192.168.0.88", "First", false, false},
    {"a leading declaration is the first node, not the root",
     "<?xml version=\"1.0\"?><Conf_Settings><lastlang><language>Dansk</language></lastlang></Conf_Settings>",
     "", "192.168.0.88", "English", false, false},
    {"a leading document type is the first node, not the root",
     "<!DOCTYPE Conf_Settings><Conf_Settings><lastlang><language>Dansk</language></lastlang></Conf_Settings>",
     "", "192.168.0.88", "English", false, false},
    {"texts are not trimmed",
     "<Conf_Settings><lastproj><projectname> Plant 2 </projectname></lastproj></Conf_Settings>",
     " Plant 2 ", "192.168.0.88", "English", false, false},
    {"element holding elements has no readable text",
     "<Conf_Settings><lastipadd><ipaddress><x>1</x></ipaddress></lastipadd>"
     "<lastlang><language>Dansk</language></lastlang></Conf_Settings>",
     "", "192.168.0.88", "Dansk", false, false},
    {"only direct children count",
     "<Conf_Settings><wrapper><lastlang><language>Deep</language></lastlang></wrapper></Conf_Settings>",
     "", "192.168.0.88", "English", false, false},
};

// Adds nothing to its base; it ties the parameter type to the suite name that TEST_P and
// INSTANTIATE_TEST_SUITE_P must share.
class SettingsReading : public testing::TestWithParam<SettingsCase> {};

// Runs once for each row of Cases. The comparisons are EXPECT, so one wrong value does not hide
// the others of the same row.
TEST_P(SettingsReading, GivesEachValueItsOwnDefault)
{
    const SettingsCase& c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath("Veldrin.xml");
    // For a nullptr row only the path is formed: the folder exists, the file does not.
    if (c.content) {
        // The scope of this object matters: its destructor flushes and closes the file at the end
        // of the block, before Read_Settings opens the same path.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // This overload writes up to the first zero byte, so a row cannot hold content with a zero
        // byte in it. For the empty row nothing is written, but opening has already created the
        // file.
        file.write(c.content);
    }
    const StoredSettings s = Read_Settings(path);
    EXPECT_EQ(s.Project_Name, QString::fromUtf8(c.project));
    EXPECT_EQ(s.Last_IP, QString::fromUtf8(c.ip));
    EXPECT_EQ(s.Language_Name, QString::fromUtf8(c.language));
    EXPECT_EQ(s.Internet_Enabled, c.internet);
    EXPECT_EQ(s.Update_Check_Enabled, c.update);
    EXPECT_EQ(s.Last_Port, QString::fromUtf8(c.port));
}

// Builds the test name from the row's name, because GoogleTest accepts only ASCII letters, digits
// and underscores there and wants each name once. "not well-formed gives element defaults" becomes
// "not_well_formed_gives_element_defaults". Two rows whose names differ only in punctuation would
// collide.
INSTANTIATE_TEST_SUITE_P(Table, SettingsReading, testing::ValuesIn(Cases), [](const auto& info) {
    QString name = QString::fromUtf8(info.param.name);
    for (QChar& ch : name)
        if (!ch.isLetterOrNumber())
            ch = '_';
    return name.toStdString();
});

void Expect_No_File_Settings(const StoredSettings& s)
{
    EXPECT_EQ(s.Project_Name, QString());
    EXPECT_EQ(s.Last_IP, "192.168.2.205");
    EXPECT_EQ(s.Language_Name, "English");
    EXPECT_FALSE(s.Internet_Enabled);
    EXPECT_FALSE(s.Update_Check_Enabled);
    EXPECT_EQ(s.Last_Port, QString());
}

// The path exists here, so a reader that asks only whether something of that name is there would
// go wrong.
TEST(SettingsReadingOfNoFile, FolderOfThatNameIsNoSettingsFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("Veldrin.xml"));
    Expect_No_File_Settings(Read_Settings(dir.filePath("Veldrin.xml")));
}

// Opening a named pipe for reading normally blocks until somebody opens it for writing. The read
// therefore runs in a thread of its own, and the test waits for it only a limited time.
TEST(SettingsReadingOfNoFile, NamedPipeIsNoSettingsFileAndIsNotWaitedFor)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Veldrin.xml");
    // Mode 0600 lets the test's own user open both ends, so the expected result does not come from
    // a lack of permission.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    // The lambda uses path by reference, and a future from std::async waits in its destructor for
    // the task to end. Since dir and path are declared earlier, they are destroyed after that wait
    // and stay valid for the reader.
    auto reading = std::async(std::launch::async, [&] { return Read_Settings(path); });
    // Thirty seconds is the bound for calling it a failure, not a delay: wait_for returns as soon
    // as the result is there.
    if (reading.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        // Give the waiting reader its writer, so that a failure does not hang the test.
        QFile writer(path);
        // Opening the write end releases a reader blocked in its open, and closing it gives that
        // reader the end of the file. Without this, the return made by FAIL would block in the
        // destructor of the future.
        writer.open(QIODevice::WriteOnly);
        writer.close();
        FAIL() << "the reader waited for a writer on the pipe";
    }
    Expect_No_File_Settings(reading.get());
}

ProgramValues Values_In(const QString& workspace)
{
    ProgramValues values;
    values.Workspace_Dir = workspace;
    values.Project_Name = "Plant1";
    values.Last_IP = "192.168.2.205";
    values.Language_Name = "English";
    values.Internet_Enabled = true;
    values.Update_Check_Enabled = false;
    values.Last_Port = "/dev/ttyUSB0";
    return values;
}

// Looks at the bytes of the file rather than reading them back with Read_Settings, so that an
// error made alike in writing and reading cannot cancel out.
TEST(SaveSetting, WritesElementsInOrderWithoutDeclaration)
{
    QTemporaryDir dir;
    QString error;
    ASSERT_TRUE(Save_Setting(Values_In(dir.path()), &error)) << error.toStdString();
    QFile file(dir.filePath("Veldrin.xml"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray written = file.readAll();
    // Taking out spaces and line breaks makes the comparison independent of indentation. This
    // works because none of the values from Values_In contains a space.
    EXPECT_EQ(QString::fromUtf8(written).remove(' ').remove('\n'),
              "<Conf_Settings><lastproj><projectname>Plant1</projectname></lastproj>"
              "<lastipadd><ipaddress>192.168.2.205</ipaddress></lastipadd>"
              "<lastlang><language>English</language></lastlang>"
              "<lastinternet><enable_internet>1</enable_internet><enable_update>0</enable_update></lastinternet>"
              "<lastport><port>/dev/ttyUSB0</port></lastport>"
              "</Conf_Settings>");
    // Checked on the untouched bytes: the root must be the very first thing in the file.
    // Read_Settings takes the first node for the root, so a declaration in front would make each
    // value fall back to its default.
    EXPECT_TRUE(written.startsWith("<Conf_Settings>"));
}

// The texts are chosen for what could be lost on the way: letters outside ASCII, markup
// characters, both kinds of content around a quote, and leading and trailing spaces, which must
// not be trimmed.
TEST(SaveSetting, RoundTripKeepsEveryValue)
{
    QTemporaryDir dir;
    ProgramValues values = Values_In(dir.path());
    values.Project_Name = QStringLiteral("Anlage Süd & <Nord>");
    values.Language_Name = QStringLiteral(" Français ");
    // Values_In leaves this flag false, which is also what a missing element gives; only true
    // shows that it was really stored.
    values.Update_Check_Enabled = true;
    values.Last_Port = QStringLiteral("/tmp/sim port/\"pty\" & <1>");
    // The error pointer may be null when the caller does not want the reason.
    ASSERT_TRUE(Save_Setting(values, nullptr));
    const StoredSettings s = Read_Settings(dir.filePath("Veldrin.xml"));
    EXPECT_EQ(s.Project_Name, values.Project_Name);
    EXPECT_EQ(s.Last_IP, values.Last_IP);
    EXPECT_EQ(s.Language_Name, values.Language_Name);
    EXPECT_TRUE(s.Internet_Enabled);
    EXPECT_TRUE(s.Update_Check_Enabled);
    EXPECT_EQ(s.Last_Port, values.Last_Port);
}

// Comparing with QString() holds for a null and for an empty string alike, so the test asks only
// that no text comes back.
TEST(SaveSetting, EmptyTextsAreWrittenAsEmptyTexts)
{
    QTemporaryDir dir;
    ProgramValues values = Values_In(dir.path());
    values.Project_Name.clear();
    values.Last_Port.clear();
    ASSERT_TRUE(Save_Setting(values, nullptr));
    const StoredSettings s = Read_Settings(dir.filePath("Veldrin.xml"));
    EXPECT_EQ(s.Project_Name, QString());
    EXPECT_EQ(s.Last_Port, QString());
}

// The first save leaves a good file in the folder; the second is pointed at a folder that was
// never created, and must return false with a reason.
TEST(SaveSetting, FailureKeepsTheOldFileAndGivesTheReason)
{
    QTemporaryDir dir;
    ProgramValues values = Values_In(dir.path());
    ASSERT_TRUE(Save_Setting(values, nullptr));
    // A folder where the temporary file would go makes the replacement fail.
    values.Workspace_Dir = dir.filePath("missing-folder");
    QString error;
    EXPECT_FALSE(Save_Setting(values, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(Read_Settings(dir.filePath("Veldrin.xml")).Project_Name, "Plant1");
}

// XML 1.0 has no way to write most control characters, U+FFFE or half a surrogate pair, not even
// as a character reference. Four such texts are put in turn into four members, and each of the
// sixteen saves must be refused.
TEST(SaveSetting, ValueThatXmlCannotCarryKeepsTheOldFile)
{
    QTemporaryDir dir;
    ProgramValues values = Values_In(dir.path());
    ASSERT_TRUE(Save_Setting(values, nullptr));
    // The last text is a high surrogate followed by an ordinary letter, so the two do not form a
    // valid pair.
    const QString refused[] = {QStringLiteral("Plant\x01"), QStringLiteral("a\x1f"), QString(QChar(0xFFFE)), QString(QChar(0xD800)) + "x"};
    for (const QString& text : refused) {
        // Goes through the members by pointer to member, so that each text field is tested with
        // the same code; a new text field has to be added to this list.
        for (QString ProgramValues::*value : {&ProgramValues::Project_Name, &ProgramValues::Language_Name,
                                              &ProgramValues::Last_IP, &ProgramValues::Last_Port}) {
            // A fresh copy each time, so that exactly one member is unwritable and the refusal can
            // be put down to it.
            ProgramValues changed = values;
            changed.*value = text;
            // A marker: the first save stored false, so a refused save that still reached the file
            // would show as true in the check after the loops.
            changed.Update_Check_Enabled = true;
            QString error;
            EXPECT_FALSE(Save_Setting(changed, &error)) << text.toStdString();
            EXPECT_FALSE(error.isEmpty());
        }
    }
    const StoredSettings kept = Read_Settings(dir.filePath("Veldrin.xml"));
    EXPECT_EQ(kept.Project_Name, "Plant1");
    EXPECT_EQ(kept.Language_Name, "English");
    EXPECT_FALSE(kept.Update_Check_Enabled);
    EXPECT_EQ(kept.Last_Port, "/dev/ttyUSB0");
}

// Replaces whatever the path held, since opening with WriteOnly truncates, and the file is closed
// on return, ready to be read. ASSERT_TRUE needs a function returning void, and its failure leaves
// only this function, not the calling test.
void Write_File(const QString& path, const QByteArray& content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// Files larger than any settings file, or built to make the parser work for minutes, give the
// element defaults as a file that is not well-formed does.
TEST(SettingsReadingOfHostileFiles, GiveTheElementDefaultsWithoutParsing)
{
    // A well-formed value that would be found if the content were parsed: "Dansk" in the result
    // would mean that the file was not refused.
    const QByteArray values = "<lastlang><language>Dansk</language></lastlang>";
    // The comment marks add seven bytes to a run as long as the limit, so the filler alone is too
    // large whatever the limit is.
    const QByteArray filler = "<!--" + QByteArray(Xml_File_Size_Limit, '-') + "-->";
    const struct {
        const char* name;
        QByteArray content;
    } cases[] = {
        {"larger than the limit", "<Conf_Settings>" + values + filler + "</Conf_Settings>"},
        {"deeply nested", "<Conf_Settings>" + values + QByteArray("<a>").repeated(300000)
                              + QByteArray("</a>").repeated(300) + "</Conf_Settings>"},
        {"a hundred thousand attributes",
         [] {
             QByteArray root = "<Conf_Settings";
             // Numbering in base 36 keeps the names short and all different, from a0 over az and
             // a10 up to a255r. A repeated name would make the document malformed for another
             // reason than its size.
             for (int i = 0; i < 100000; ++i)
                 root += " a" + QByteArray::number(i, 36) + "=''";
             return root + "><lastlang><language>Dansk</language></lastlang></Conf_Settings>";
         }()},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath("Veldrin.xml");
    for (const auto& c : cases) {
        Write_File(path, c.content);
        const Settings_Reading reading = Read_Settings_File(path);
        EXPECT_EQ(reading.Settings.Language_Name, "English") << c.name;
        EXPECT_EQ(reading.Settings.Last_IP, "192.168.0.88") << c.name;
        // The values alone do not prove a refusal, because a readable file that lacks these
        // elements gives the same ones. Problem is what tells the two apart.
        EXPECT_FALSE(reading.Problem.isEmpty()) << c.name << ": the file is said to be unreadable";
    }
    // The same values in a file of ordinary size and shape are read.
    Write_File(path, "<Conf_Settings>" + values + "</Conf_Settings>");
    // The counterpart to the loop: the same element gives its value here, so the defaults above
    // came from the refusal and not from the element itself.
    EXPECT_EQ(Read_Settings(path).Language_Name, "Dansk");
    EXPECT_EQ(Read_Settings_File(path).Problem, "");
}

// A file that does not parse names its line; one that parses but lacks elements, and a missing
// file, are no problem.
TEST(SettingsReadingOfHostileFiles, AFileThatDoesNotParseNamesItsLine)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Veldrin.xml");
    // Nothing has been written yet, so this is the case of the missing file.
    EXPECT_EQ(Read_Settings_File(path).Problem, "");
    // The bare & is the fault, and the line break after the root's start tag puts it on the second
    // line.
    Write_File(path, "<Conf_Settings>\n<lastipadd><ipaddress>1 & 2</ipaddress></lastipadd>\n</Conf_Settings>");
    EXPECT_TRUE(Read_Settings_File(path).Problem.contains("line 2")) << Read_Settings_File(path).Problem.toStdString();
    Write_File(path, "<Other/>");
    EXPECT_EQ(Read_Settings_File(path).Problem, "");
}

// An unreadable file is put aside under the first free name; one put aside before stays.
TEST(SettingsReadingOfHostileFiles, AnUnreadableFileIsPutAsideNeverOverAnEarlierOne)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Veldrin.xml");
    // Occupies the first name that would be tried, which forces the choice of another.
    Write_File(dir.filePath("Veldrin.xml.unreadable"), "earlier");
    Write_File(path, "<Conf_Settings><");
    QString error;
    // The numbering goes from no number straight to -2. The name chosen is returned, so the caller
    // can tell the user where the file went.
    EXPECT_EQ(Put_Aside_Unreadable(path, &error), dir.filePath("Veldrin.xml.unreadable-2")) << error.toStdString();
    // The file is moved, not copied: afterwards the original path is free for a new settings file.
    EXPECT_FALSE(QFileInfo::exists(path));
    QFile earlier(dir.filePath("Veldrin.xml.unreadable"));
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), "earlier");
    QFile aside(dir.filePath("Veldrin.xml.unreadable-2"));
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), "<Conf_Settings><");
}

}  // namespace
