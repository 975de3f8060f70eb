// Loading the chosen language: its file, the fallback to English, the built-in texts.

#include "lng_file_test_support.h"

#include "localisation/built_in_texts.h"
#include "localisation/language.h"

#include <QDir>
#include <QFile>

#include "bound_by_permissions.h"

#include <unistd.h>

namespace {

class Load_Language_Test : public Lng_File_Test {
protected:
    void Write_Language(const QString& name, const char* lines)
    {
        Write_Bytes(dir.filePath(name + QStringLiteral(".lng")), lines);
    }
};


} // namespace

TEST_F(Load_Language_Test, Applies_The_File_Of_The_Language)
{
    Write_Language("Deutsch", "STR040 = Sprache\r\nSTR041 = Verbindung\r\n");
    // Its text for entry 40 would show up if the English file were applied instead of the German
    // one or after it.
    Write_Language("English", "STR040 = from the English file\r\n");
    values.Language_Name = "Deutsch";
    Load_Language(values);
    EXPECT_EQ(values.Language_Name, "Deutsch");
    Expect_Table({{40, "Sprache"}, {41, "Verbindung"}});
}

// Entries a language file lacks are English again, never the previous language's.
TEST_F(Load_Language_Test, Fills_The_Table_Anew_From_The_Built_In_Texts)
{
    Write_Language("Deutsch", "STR040 = Sprache\nSTR041 = Verbindung\n");
    Write_Language("Italiano", "STR040 = Lingua\n");
    values.Language_Name = "Deutsch";
    Load_Language(values);
    values.Language_Name = "Italiano";
    Load_Language(values);
    // Entry 41 must be built-in again, although the German file had set it in the same table.
    Expect_Table({{40, "Lingua"}});
}

TEST_F(Load_Language_Test, Missing_File_Falls_Back_To_The_English_File)
{
    Write_Language("English", "STR040 = Language of the English file\n");
    values.Language_Name = "Klingon";
    Load_Language(values);
    // The name is changed too, so the caller can see which language is really in use.
    EXPECT_EQ(values.Language_Name, "English");
    Expect_Table({{40, "Language of the English file"}});
}

// A language file made before the texts past the original table keeps their English words.
TEST_F(Load_Language_Test, Older_File_Without_The_Later_Texts_Falls_Back_To_English)
{
    QByteArray lines;
    // 0 to 132 inclusive are the 133 entries of the original table; those after it are absent from
    // the file.
    for (int index = 0; index <= 132; ++index)
        lines += "STR" + QByteArray::number(index).rightJustified(3, '0') + " = alt\r\n";
    Write_Language("Alt", lines.constData());
    values.Language_Name = "Alt";
    Load_Language(values);
    EXPECT_EQ(values.Texts[132], "alt");
    for (int index = 133; index < Built_In_Text_Count; ++index)
        EXPECT_EQ(values.Texts[index], Built_In_Texts()[index]) << "entry " << index;
}

TEST_F(Load_Language_Test, Without_Any_File_The_Built_In_Texts_Stay)
{
    // A table full of another language's texts shows that the built-in ones are loaded even when
    // no file is found.
    values.Texts = QStringList(Built_In_Text_Count, QStringLiteral("previous language"));
    values.Language_Name = "Klingon";
    Load_Language(values);
    EXPECT_EQ(values.Language_Name, "English");
    EXPECT_EQ(values.Texts_Count, Built_In_Text_Count);
    Expect_Table({});
}

TEST_F(Load_Language_Test, Missing_Language_Folder_Gives_The_Built_In_Texts)
{
    values.Language_Dir = dir.filePath("no such folder");
    values.Language_Name = "English";
    Load_Language(values);
    EXPECT_EQ(values.Language_Name, "English");
    Expect_Table({});
}

// A folder that carries a language file's name is no language file.
TEST_F(Load_Language_Test, Folder_Named_Like_The_File_Counts_As_Missing)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir("Deutsch.lng"));
    Write_Language("English", "STR040 = English file\n");
    values.Language_Name = "Deutsch";
    Load_Language(values);
    EXPECT_EQ(values.Language_Name, "English");
    Expect_Table({{40, "English file"}});
}

// The language's file exists, so there is no fallback; it cannot be read, so it changes nothing.
TEST_F(Load_Language_Test, Unreadable_File_Leaves_The_Built_In_Texts)
{
    Write_Language("Deutsch", "STR040 = Sprache\n");
    Write_Language("English", "STR040 = English file\n");
    const QString path = dir.filePath("Deutsch.lng");
    // With only the write bit set, the file can be found but not opened for reading.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::WriteOwner));
    values.Language_Name = "Deutsch";
    // Starts as true, so the check below passes only if the open was really tried and refused.
    bool probe_opened = true;
    // Root can read a file whatever its permission bits say. The probe opens the same file under
    // the same conditions as the load, which shows that the permissions did apply.
    Run_Bound_By_Permissions([&] {
        QFile probe(path);
        probe_opened = probe.open(QIODevice::ReadOnly);
        Load_Language(values);
    });
    ASSERT_FALSE(probe_opened) << "the file was readable after all";
    EXPECT_EQ(values.Language_Name, "Deutsch");
    // Entry 40 has neither the German nor the English file's text.
    Expect_Table({});
}

// A file of the limit is read; one byte more (a single endless line, as a broken editor may
// leave) is not read at all, and the loader says so with the file's path.
TEST_F(Load_Language_Test, A_File_Larger_Than_The_Limit_Is_Said_And_Not_Used)
{
    for (const qint64 size : {Lng_File_Size_Limit, Lng_File_Size_Limit + 1}) {
        SCOPED_TRACE(size);
        const QByteArray entry = "STR040 = Sprache\n";
        Write_Bytes(dir.filePath("Deutsch.lng"), entry + "STR041 = " + QByteArray(size - entry.size() - 9, 'x'));
        values.Language_Name = "Deutsch";
        const QString problem = Load_Language(values);
        if (size == Lng_File_Size_Limit) {
            EXPECT_EQ(problem, "");
            EXPECT_EQ(values.Texts[40], "Sprache");
        } else {
            EXPECT_TRUE(problem.startsWith(dir.filePath("Deutsch.lng") + ": ")) << problem.toStdString();
            EXPECT_EQ(values.Texts, Built_In_Texts());
        }
    }
}
