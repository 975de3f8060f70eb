// The bounds within which the configurator reads its XML files.

#include "files/xml_input.h"

#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Builds depth elements one inside the other around inner: Nested(2, "x") gives <a><a>x</a></a>.
// Wrapped in a root element, the whole is one level deeper, which is why such rows use
// Xml_Depth_Limit - 1 to stay exactly at the limit.
QByteArray Nested(int depth, const QByteArray& inner = {})
{
    return QByteArray("<a>").repeated(depth) + inner + QByteArray("</a>").repeated(depth);
}

// Numbers the names because XML forbids the same attribute twice in an element; With_Attributes(2)
// gives <a n0='v' n1='v'/>. Only the count can then be the reason for a refusal.
QByteArray With_Attributes(int count)
{
    QByteArray element = "<a";
    for (int i = 0; i < count; ++i)
        element += " n" + QByteArray::number(i) + "='v'";
    return element + "/>";
}

// The field parsed stands for two expectations: the return value of Parse_Xml and whether the
// error stays empty.
struct StructureCase {
    const char* name;
    QByteArray document;
    bool parsed;
};

// Markup that only looks deep or attribute-laden must still parse; the limits hold exactly.
const StructureCase Structure_Cases[] = {
    {"nesting at the limit", Nested(Xml_Depth_Limit), true},
    {"nesting beyond the limit", Nested(Xml_Depth_Limit + 1), false},
    {"empty elements do not nest", "<r>" + QByteArray("<a/>").repeated(5000) + "</r>", true},
    {"closed siblings do not add up", "<r>" + Nested(Xml_Depth_Limit - 1).repeated(50) + "</r>", true},
    {"attributes at the limit", "<r>" + With_Attributes(Xml_Attribute_Limit) + "</r>", true},
    {"attributes beyond the limit", "<r>" + With_Attributes(Xml_Attribute_Limit + 1) + "</r>", false},
    {"markup inside comments, character data and instructions is no element",
     "<r><!--" + QByteArray("<a>").repeated(100) + "--><![CDATA[" + QByteArray("<a x=1>").repeated(100)
         + "]]><?pi " + QByteArray("<a>").repeated(100) + "?></r>",
     true},
    {"quoted > and = are part of a value", "<r a='>=>=' b=\"=>\">" + Nested(Xml_Depth_Limit - 1) + "</r>", true},
    {"an unclosed deep document is refused before the parser", "<r>" + QByteArray("<a>").repeated(300000), false},
    {"a huge attribute list is refused before the parser", With_Attributes(90000), false},
    // One entity of 1000 characters referenced 300 000 times fits the size limit and would
    // expand to 300 MB: no entity is declared in the configurator's files, none is taken.
    {"an entity referenced many times",
     "<!DOCTYPE r [<!ENTITY e \"" + QByteArray(1000, 'x') + "\">]><r>" + QByteArray("&e;").repeated(300000) + "</r>",
     false},
    {"a single small entity", "<!DOCTYPE r [<!ENTITY e \"x\">]><r>&e;</r>", false},
    {"a parameter entity", "<!DOCTYPE r [<!ENTITY % p \"x\">]><r/>", false},
    {"a document type without entities", "<!DOCTYPE r><r>&amp;&lt;&#65;</r>", true},
    {"entity markup inside a comment", "<r><!-- <!ENTITY e \"x\"> --></r>", true},
};

// Document and error are made anew for each row, so nothing left by an earlier row can satisfy the
// checks of a later one.
TEST(XmlStructureLimits, RefuseOnlyWhatGoesBeyondThem)
{
    for (const StructureCase& c : Structure_Cases) {
        QDomDocument document;
        QString error;
        EXPECT_EQ(Parse_Xml(c.document, document, &error), c.parsed) << c.name << ": " << error.toStdString();
        // A refusal must come with a reason, and a success must leave the error empty.
        EXPECT_EQ(error.isEmpty(), c.parsed) << c.name;
    }
}

TEST(XmlStructureLimits, MalformedXmlGivesThePlaceOfTheFault)
{
    QDomDocument document;
    QString error;
    EXPECT_FALSE(Parse_Xml("<r>\n<a></b></r>", document, &error));
    // The text stops before the column number, so only the line is pinned: the wrong end tag
    // stands after the line break.
    EXPECT_TRUE(error.contains("(line 2, column")) << error.toStdString();
}

TEST(XmlStructureLimits, AnEntityDeclarationIsRefusedWithItsPlace)
{
    QDomDocument document;
    QString error;
    EXPECT_FALSE(Parse_Xml("<!DOCTYPE r [\n  <!ENTITY e \"x\">]><r>&e;</r>", document, &error));
    // The shortened word matches "entity" as well as "entities".
    EXPECT_TRUE(error.contains("entit")) << error.toStdString();
    EXPECT_TRUE(error.contains("(line 2, column 3)")) << error.toStdString();
}

// Tests both sides of the boundary: the limit itself is still allowed.
TEST(XmlFileSize, FileOfTheLimitIsReadAndOneByteMoreIsNot)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("file.xml");
    for (const qint64 size : {Xml_File_Size_Limit, Xml_File_Size_Limit + 1}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Spaces are no XML document, yet the file of the limit's size must be read: Read_Xml_File
        // judges the size and leaves the content to the parser.
        file.write(QByteArray(size, ' '));
        // The object is still in scope when the path is read, so it has to be closed here for the
        // buffered bytes to reach the file.
        file.close();
        QString error;
        const std::optional<QByteArray> content = Read_Xml_File(path, &error);
        EXPECT_EQ(content.has_value(), size == Xml_File_Size_Limit) << size;
        EXPECT_EQ(error.isEmpty(), size == Xml_File_Size_Limit) << size;
    }
}

}  // namespace
