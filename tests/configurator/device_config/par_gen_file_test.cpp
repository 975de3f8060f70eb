// The parameter file: its document, saving it, reading it, and documents that cannot be read.

#include "device_config/par_gen_file.h"
#include "device_config_fixture.h"
#include "files/xml_input.h"

#include "common/program_values.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using namespace ParGenElement;
using ParGenFileTest = DeviceConfigTest;

const ParGenTexts Default_Texts = To_Texts(ParameterSet{});

TEST_F(ParGenFileTest, DocumentHasTheRootThenTheCommentAndNoDeclaration)
{
    // The comparison is byte for byte. The place of the version comment after the root matters:
    // the reader finds no element when a comment or declaration comes before the root, as the
    // ParseParGen cases show.
    const QByteArray expected =
        "<GeneralParameter>\n"
        "  <Hardware_Type>2</Hardware_Type>\n"
        "  <MBus_Baudrate>3</MBus_Baudrate>\n"
        "  <MBus_Parity>1</MBus_Parity>\n"
        "  <Ethernet_IP1>192</Ethernet_IP1>\n"
        "  <Ethernet_IP2>168</Ethernet_IP2>\n"
        "  <Ethernet_IP3>0</Ethernet_IP3>\n"
        "  <Ethernet_IP4>5</Ethernet_IP4>\n"
        "  <Ethernet_SM1>255</Ethernet_SM1>\n"
        "  <Ethernet_SM2>255</Ethernet_SM2>\n"
        "  <Ethernet_SM3>255</Ethernet_SM3>\n"
        "  <Ethernet_SM4>0</Ethernet_SM4>\n"
        "  <Ethernet_GAT1>192</Ethernet_GAT1>\n"
        "  <Ethernet_GAT2>168</Ethernet_GAT2>\n"
        "  <Ethernet_GAT3>0</Ethernet_GAT3>\n"
        "  <Ethernet_GAT4>1</Ethernet_GAT4>\n"
        "  <Ethernet_En_GAT>0</Ethernet_En_GAT>\n"
        "</GeneralParameter>\n"
        "<!--SW_VERSION = 2.005-->\n";
    ASSERT_TRUE(Save_ParGen(ParGen_Path(), Default_Texts));
    EXPECT_EQ(Read(ParGen_Path()), expected);
    EXPECT_TRUE(messages.empty());
}

TEST_F(ParGenFileTest, SavedTextsReadBackUnchanged)
{
    // The texts need not be numbers: saving keeps letters, an empty text, markup characters, which
    // need escaping, and non-ASCII letters. Turning them into numbers is left to Numeric_Reading.
    const ParGenTexts texts = {"1", "7", "0", "abc", "", "300", "-1", "a<b", "x&y", "\"q\"", "255",
                               QString::fromUtf8("\xc3\xa9t\xc3\xa9"), "1 2", " 9 ", "0", "yes"};
    ASSERT_TRUE(Save_ParGen(ParGen_Path(), texts));
    const LoadedParGen loaded = Load_ParGen(ParGen_Path());
    ASSERT_EQ(loaded.state, ParGenState::Loaded);
    // Only the whitespace-only text " 9 " would not survive a parser that drops blank text; it
    // is not whitespace-only, so every text comes back.
    EXPECT_EQ(loaded.texts, All_Present(texts));
    EXPECT_TRUE(messages.empty());
}

TEST_F(ParGenFileTest, SaveReplacesALongerFileCompletely)
{
    // The old file is far longer than the new document, so writing over it without cutting it off
    // would leave x characters behind the end.
    Write_ParGen(QByteArray(100'000, 'x'));
    ASSERT_TRUE(Save_ParGen(ParGen_Path(), Default_Texts));
    EXPECT_EQ(Read(ParGen_Path()), Format_ParGen(Default_Texts));
}

TEST_F(ParGenFileTest, WrappersWorkOnTheActiveConfiguration)
{
    ParGenTexts texts = Default_Texts;
    texts[MBus_Baudrate] = QStringLiteral("6");
    ASSERT_TRUE(Save_ParGen(texts));
    // Reading the file by its full path proves where the call without a path saved it; loading
    // alone could not, if both calls used the same wrong place.
    EXPECT_EQ(Read(ParGen_Path()), Format_ParGen(texts));
    EXPECT_EQ(Load_ParGen().texts, All_Present(texts));
}

TEST_F(ParGenFileTest, MissingFileIsNoErrorAndEveryElementMissing)
{
    const LoadedParGen loaded = Load_ParGen(ParGen_Path());
    // Absent is a state of its own: unlike Failed it brings no message here, and each text is left
    // without a value, which differs from an empty text.
    EXPECT_EQ(loaded.state, ParGenState::Absent);
    EXPECT_EQ(loaded.texts, StoredParGenTexts{});
    EXPECT_TRUE(messages.empty());
}

struct DocumentCase {
    const char* name;
    QByteArray document;
    StoredParGenTexts expected;
};

// Elements not listed keep no value, so comparing the result also proves that nothing else was
// found.
StoredParGenTexts Only(std::initializer_list<std::pair<int, QString>> present)
{
    StoredParGenTexts texts;
    for (const auto& [element, text] : present)
        texts[element] = text;
    return texts;
}

TEST(ParseParGen, FindsEachElementByNameAmongTheRootsChildren)
{
    const QByteArray inOrder = Format_ParGen(Default_Texts);
    // Two rules stand behind many of these cases. The root must be the document's first node, or
    // nothing is found, though its name does not matter. A child counts only if it holds nothing
    // but text: with an element or comment inside it is missing, while an empty or blank one is
    // present with empty text. Entities are resolved, so &#49;&amp; gives 1&.
    const DocumentCase cases[] = {
        {"writers' order", inOrder, All_Present(Default_Texts)},
        {"reversed order",
         ParGen_Document("<Ethernet_En_GAT>1</Ethernet_En_GAT><Ethernet_IP4>9</Ethernet_IP4>"
                         "<MBus_Parity>2</MBus_Parity><Hardware_Type>0</Hardware_Type>"),
         Only({{Ethernet_En_GAT, "1"}, {Ethernet_IP4, "9"}, {MBus_Parity, "2"}, {Hardware_Type, "0"}})},
        {"root of another name", "<Other><MBus_Baudrate>5</MBus_Baudrate></Other>", Only({{MBus_Baudrate, "5"}})},
        {"leading comment", "<!--x-->" + inOrder, StoredParGenTexts{}},
        {"leading declaration", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + inOrder, StoredParGenTexts{}},
        {"leading processing instruction", "<?style x?>" + inOrder, StoredParGenTexts{}},
        {"leading document type", "<!DOCTYPE GeneralParameter>" + inOrder, StoredParGenTexts{}},
        {"element holding an element",
         ParGen_Document("<Ethernet_IP1><x>7</x></Ethernet_IP1><Ethernet_IP2>8</Ethernet_IP2>"),
         Only({{Ethernet_IP2, "8"}})},
        {"text and element mixed", ParGen_Document("<Ethernet_IP1>7<x/></Ethernet_IP1>"), StoredParGenTexts{}},
        {"text and comment mixed", ParGen_Document("<Ethernet_IP1>7<!--c--></Ethernet_IP1>"), StoredParGenTexts{}},
        {"empty element", ParGen_Document("<Ethernet_IP1></Ethernet_IP1><Ethernet_IP2/>"),
         Only({{Ethernet_IP1, ""}, {Ethernet_IP2, ""}})},
        {"blank element", ParGen_Document("<Ethernet_IP1>  </Ethernet_IP1>"), Only({{Ethernet_IP1, ""}})},
        {"attributes ignored", ParGen_Document("<Ethernet_IP1 unit=\"x\">4</Ethernet_IP1>"), Only({{Ethernet_IP1, "4"}})},
        {"character data section", ParGen_Document("<Ethernet_IP1><![CDATA[12]]></Ethernet_IP1>"),
         Only({{Ethernet_IP1, "12"}})},
        {"entities resolved", ParGen_Document("<Ethernet_IP1>&#49;&amp;</Ethernet_IP1>"), Only({{Ethernet_IP1, "1&"}})},
        {"first of two elements counts",
         ParGen_Document("<MBus_Parity>0</MBus_Parity><MBus_Parity>2</MBus_Parity>"), Only({{MBus_Parity, "0"}})},
        {"grandchildren not looked at", ParGen_Document("<Group><MBus_Parity>2</MBus_Parity></Group>"),
         StoredParGenTexts{}},
        {"names are case sensitive", ParGen_Document("<mbus_parity>2</mbus_parity>"), StoredParGenTexts{}},
        {"comment after the root ignored",
         ParGen_Document("<MBus_Parity>2</MBus_Parity>") + "<!--SW_VERSION = 9-->", Only({{MBus_Parity, "2"}})},
    };
    for (const DocumentCase& c : cases) {
        QString error;
        const std::optional<StoredParGenTexts> texts = Parse_ParGen(c.document, &error);
        ASSERT_TRUE(texts.has_value()) << c.name << ": " << error.toStdString();
        EXPECT_EQ(*texts, c.expected) << c.name;
    }
}

// Ten levels of entities, each ten of the level below: 10^10 characters if ever expanded.
QByteArray Entity_Bomb()
{
    // Entity a is ten characters and b is ten times &a;, so 100; each further level multiplies by
    // ten, up to 10^11 for k. The document itself is only a few hundred bytes long, so its size
    // gives no hint.
    QByteArray document = "<!DOCTYPE GeneralParameter [<!ENTITY a \"aaaaaaaaaa\">";
    for (char level = 'b'; level <= 'k'; ++level) {
        document += QByteArray("<!ENTITY ") + level + " \"";
        for (int i = 0; i < 10; ++i)
            document += QByteArray("&") + char(level - 1) + ";";
        document += "\">";
    }
    return document + "]><GeneralParameter><Ethernet_IP1>&k;</Ethernet_IP1></GeneralParameter>";
}

TEST(ParseParGen, MalformedDocumentsGiveTheParsersMessageWithLineAndColumn)
{
    // These fail for different reasons: no content, no markup, a root left open, a wrong closing
    // tag, a second root, an undeclared entity and an expansion that grows too large. The checks
    // look only for the words line and column, as the rest is the parser's wording.
    const QByteArray cases[] = {
        "",
        "not xml at all",
        "<GeneralParameter>\n  <MBus_Parity>1</MBus_Parity>\n",
        "<GeneralParameter>\n  <MBus_Parity>1</Wrong>\n</GeneralParameter>",
        "<GeneralParameter></GeneralParameter><Second/>",
        "<GeneralParameter><A>&undefined;</A></GeneralParameter>",
        Entity_Bomb(),
    };
    for (const QByteArray& document : cases) {
        QString error;
        EXPECT_FALSE(Parse_ParGen(document, &error).has_value()) << document.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("line"))) << error.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("column"))) << error.toStdString();
    }
}

TEST_F(ParGenFileTest, MalformedFileIsShownAndFails)
{
    // The wrong closing tag stands on the second line, so the message must carry that place
    // besides the path. The column is left open.
    Write_ParGen("<GeneralParameter>\n  <MBus_Parity>1</Wrong>\n</GeneralParameter>");
    const LoadedParGen loaded = Load_ParGen(ParGen_Path());
    EXPECT_EQ(loaded.state, ParGenState::Failed);
    EXPECT_EQ(loaded.texts, StoredParGenTexts{});
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, MessageKind::Error);
    EXPECT_TRUE(messages[0].text.contains(ParGen_Path())) << messages[0].text.toStdString();
    EXPECT_TRUE(messages[0].text.contains(QStringLiteral("line 2, column"))) << messages[0].text.toStdString();
}

TEST_F(ParGenFileTest, UnreadableFileIsShownAndFails)
{
    // A folder or a named pipe in the file's place exists but cannot be read as a file, whoever
    // runs the test; the pipe must not block the reader.
    const std::function<bool()> makers[] = {
        [&] { return QDir(folder.path()).mkdir(QStringLiteral("ParGen.xml")); },
        [&] { return ::mkfifo(QFile::encodeName(ParGen_Path()).constData(), 0600) == 0; },
    };
    for (const auto& make : makers) {
        // Clears away what the previous round made. At most one of the two calls can succeed, as
        // remove does not take a folder and rmdir takes nothing else, so their results are not
        // checked.
        QFile::remove(ParGen_Path());
        QDir(folder.path()).rmdir(QStringLiteral("ParGen.xml"));
        messages.clear();
        ASSERT_TRUE(make());
        const LoadedParGen loaded = Load_ParGen(ParGen_Path());
        EXPECT_EQ(loaded.state, ParGenState::Failed);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].kind, MessageKind::Error);
        EXPECT_TRUE(messages[0].text.contains(ParGen_Path())) << messages[0].text.toStdString();
    }
}

TEST_F(ParGenFileTest, HugeTextsAreReadWithoutTrouble)
{
    // Two texts of 500,000 digits make about one megabyte, which still loads, so this is within
    // Xml_File_Size_Limit.
    const QByteArray huge(500'000, '1');
    Write_ParGen(ParGen_Document("<Ethernet_IP1>" + huge + "</Ethernet_IP1><MBus_Baudrate>" + huge + "</MBus_Baudrate>"));
    const LoadedParGen loaded = Load_ParGen(ParGen_Path());
    ASSERT_EQ(loaded.state, ParGenState::Loaded);
    EXPECT_EQ(loaded.texts[Ethernet_IP1]->size(), huge.size());
    // The load keeps the whole text; only the reading as numbers gives up on such a value and
    // falls back to the defaults, 192 and 3.
    const ParameterSet set = Numeric_Reading(loaded.texts);
    EXPECT_EQ(set.Ethernet_IP[0], 192);
    EXPECT_EQ(set.MBus_Baudrate, 3);
}

// Files larger than any parameter file, or built to make the parser work for minutes, are
// reported as any unreadable file, without being parsed.
TEST_F(ParGenFileTest, HostileFilesAreShownAndFail)
{
    // The first document is pushed over the size limit by its tags. The other two stay below a
    // megabyte, which HugeTextsAreReadWithoutTrouble shows to be loadable, so they must fail for
    // their shape instead: 300,000 open elements and 100,000 attributes.
    const QByteArray cases[] = {
        ParGen_Document("<Ethernet_IP1>" + QString(Xml_File_Size_Limit, QLatin1Char('1')) + "</Ethernet_IP1>"),
        "<GeneralParameter>" + QByteArray("<a>").repeated(300'000) + "</GeneralParameter>",
        "<GeneralParameter" + [] {
            QByteArray attributes;
            // Base 36 keeps the names short and distinct, and the leading b is needed because an
            // XML name cannot start with a digit: 35 gives bz and 36 gives b10. Repeated names
            // would make the document malformed for another reason.
            for (int i = 0; i < 100'000; ++i)
                attributes += " b" + QByteArray::number(i, 36) + "=''";
            return attributes;
        }() + "/>",
    };
    for (const QByteArray& document : cases) {
        messages.clear();
        Write_ParGen(document);
        const LoadedParGen loaded = Load_ParGen(ParGen_Path());
        EXPECT_EQ(loaded.state, ParGenState::Failed);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].kind, MessageKind::Error);
        EXPECT_TRUE(messages[0].text.contains(ParGen_Path())) << messages[0].text.toStdString();
    }
}

TEST_F(ParGenFileTest, FailedSaveKeepsTheOldFileAndNamesTheFileAndReason)
{
    const QByteArray old = Format_ParGen(Default_Texts);
    Write_ParGen(old);
    ParGenTexts texts = Default_Texts;
    texts[Ethernet_IP1] = QString(1000, QLatin1Char('1'));
    {
        // The 1000 digits replace the three of 192, so the new document is 997 bytes longer than
        // the old one and passes the limit of 100 extra bytes. The limit ends with the braces,
        // before the file is read again.
        const FileSizeLimit limit(old.size() + 100);
        EXPECT_FALSE(Save_ParGen(ParGen_Path(), texts));
    }
    EXPECT_EQ(Read(ParGen_Path()), old);
    // A temporary file left behind by the failed save would be listed here too.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("ParGen.xml")});
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, MessageKind::Error);
    EXPECT_TRUE(messages[0].text.contains(ParGen_Path())) << messages[0].text.toStdString();
    // This is the system's own text for the error EFBIG, so the test shows that the reason for the
    // failure reaches the user.
    EXPECT_TRUE(messages[0].text.contains(QStringLiteral("File too large"))) << messages[0].text.toStdString();
}

TEST_F(ParGenFileTest, TextsThatXmlCannotCarryAreRefusedAndTheOldFileKept)
{
    // Found by fuzzing: such a text was written, and the file then failed to load as a whole.
    const struct {
        const char* name;
        // The literal 19\x01 is split before the 2 because a hex escape takes all hex digits that
        // follow, which would make it \x012, one other character.
        QString text;
    } cases[] = {
        {"NUL characters", QString(3, QChar(0))},
        {"control character typed after digits", QStringLiteral("19\x01" "2")},
        {"escape character", QStringLiteral("\x1b")},
        {"lone surrogate", QString(QChar(0xD800))},
        {"non-character", QString(QChar(0xFFFE))},
    };
    const QByteArray old = Format_ParGen(Default_Texts);
    for (const auto& c : cases) {
        Write_ParGen(old);
        messages.clear();
        ParGenTexts texts = Default_Texts;
        texts[Ethernet_IP2] = c.text;
        EXPECT_FALSE(Save_ParGen(ParGen_Path(), texts)) << c.name;
        EXPECT_EQ(Read(ParGen_Path()), old) << c.name;
        ASSERT_EQ(messages.size(), 1u) << c.name;
        EXPECT_EQ(messages[0].kind, MessageKind::Error) << c.name;
        EXPECT_TRUE(messages[0].text.contains(ParGen_Path())) << messages[0].text.toStdString();
        // Tells a refusal because of the text apart from a failure to write the file.
        EXPECT_TRUE(messages[0].text.contains(QStringLiteral("cannot keep"))) << messages[0].text.toStdString();
    }
}

TEST_F(ParGenFileTest, BlankTextsAreSavedAndReadBackEmpty)
{
    // The file keeps no white-space-only text; a field cleared with blanks is no reason to refuse.
    ParGenTexts texts = Default_Texts;
    texts[Ethernet_IP2] = QStringLiteral("   ");
    // Tab, carriage return and line feed are control characters that XML does allow, so they are
    // not refused like those in the test above.
    texts[Ethernet_IP3] = QStringLiteral("\t \r\n");
    ASSERT_TRUE(Save_ParGen(ParGen_Path(), texts));
    EXPECT_TRUE(messages.empty());
    const LoadedParGen loaded = Load_ParGen(ParGen_Path());
    ASSERT_EQ(loaded.state, ParGenState::Loaded);
    // An element that was lost would have no value and fail here; an empty QString is what a
    // present but blank element gives.
    EXPECT_EQ(loaded.texts[Ethernet_IP2], QString());
    EXPECT_EQ(loaded.texts[Ethernet_IP3], QString());
    EXPECT_EQ(loaded.texts[Ethernet_IP1], Default_Texts[Ethernet_IP1]);
}

TEST_F(ParGenFileTest, SaveIntoAMissingFolderFailsWithTheFilesName)
{
    const QString path = Path(QStringLiteral("gone/ParGen.xml"));
    EXPECT_FALSE(Save_ParGen(path, Default_Texts));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, MessageKind::Error);
    EXPECT_TRUE(messages[0].text.contains(path)) << messages[0].text.toStdString();
    // Saving does not create missing folders, so the file must not exist afterwards either.
    EXPECT_FALSE(QFile::exists(path));
}

}  // namespace
