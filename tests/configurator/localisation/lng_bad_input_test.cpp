// Language files that are damaged, huge or no readable file.

#include "lng_file_test_support.h"

#include "localisation/language.h"

#include <QElapsedTimer>
#include <iostream>
#include <random>
#include <sys/stat.h>

namespace {

// The generator starts from a fixed seed, and the standard fixes the sequence of std::mt19937, so
// a failing run can be repeated with the same bytes. Different seeds give different garbage.
QByteArray Random_Bytes(qsizetype size, unsigned seed)
{
    std::mt19937 generator(seed);
    // The array starts uninitialised, which holds only because the loop below writes every byte.
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& byte : bytes)
        byte = char(generator() & 0xFF);
    return bytes;
}

class Lng_Bad_Input_Test : public Lng_File_Test {
protected:
    // Applies the file and prints how long it took; the figures show whether the reading stays
    // linear, without a bound that a slow machine could break.
    void Apply_Timed(const char* what, const QByteArray& bytes)
    {
        QElapsedTimer timer;
        timer.start();
        Apply(bytes);
        std::cout << "[ figures  ] " << what << ": " << bytes.size() / 1024 << " KiB in "
                  << timer.elapsed() << " ms\n";
    }
};

} // namespace

TEST_F(Lng_Bad_Input_Test, Binary_Garbage_Changes_No_Entry)
{
    const QByteArray garbage = Random_Bytes(2 * 1024 * 1024, 1);
    // The same garbage is read once without a mark and once after each of three byte-order marks,
    // because the mark decides how the bytes are decoded.
    for (const QByteArray& mark : {QByteArray(), QByteArray("\xEF\xBB\xBF"), QByteArray("\xFF\xFE"),
                                   QByteArray("\xFE\xFF")}) {
        SCOPED_TRACE(mark.toHex().toStdString());
        // GoogleTest calls SetUp once per test, so each pass calls it again to begin with the
        // built-in texts.
        SetUp();
        Apply_Timed("garbage", mark + garbage);
        Expect_Table({});
    }
}

TEST_F(Lng_Bad_Input_Test, Entry_Lines_Between_Garbage_Still_Apply)
{
    // The line feed before each entry ends the garbage line, so STR starts a line of its own. The
    // second entry also ends the file without a line end.
    Apply(Random_Bytes(100000, 2) + "\nSTR010 = found\r\n" + Random_Bytes(100000, 3) + "\nSTR011 = too");
    Expect_Table({{10, "found"}, {11, "too"}});
}

TEST_F(Lng_Bad_Input_Test, Several_Megabytes_Of_Entries_The_Last_Ones_Win)
{
    QByteArray file;
    // The size is tested only after a full round of 133 entries, so the file ends with a complete
    // round and every index has the same round number in its last line.
    for (int round = 0; file.size() < 8 * 1024 * 1024; ++round)
        for (int index = 0; index < 133; ++index)
            file += QByteArray("STR") + QByteArray::number(index).rightJustified(3, '0') + " = round "
                    + QByteArray::number(round) + " \xB6/#/\r\n";
    // Split at blanks, "STR000 = round 7 ..." gives "STR000", "=", "round", "7", so part 3 is the
    // round number.
    const QByteArray last_round = file.sliced(file.lastIndexOf("STR000")).split(' ').at(3);
    Apply_Timed("entries", file);
    // The remark is cut first, then the pilcrow ends the text. The blank before the pilcrow
    // therefore survives, and "round 7 " is expected with it.
    for (int index = 0; index < 133; ++index)
        EXPECT_EQ(values.Texts[index], "round " + last_round + " ") << "entry " << index;
}

TEST_F(Lng_Bad_Input_Test, Huge_Lines_Stay_Linear)
{
    const qsizetype size = 8 * 1024 * 1024;
    Apply_Timed("one line without equals sign", "STR010 " + QByteArray(size, '1'));
    Expect_Table({});
    Apply_Timed("an index of millions of digits", "STR" + QByteArray(size, '1') + " = x");
    Expect_Table({});
    // A remark starts with "/#/", so slashes alone cut nothing and the whole text must arrive.
    Apply_Timed("a text of remark marks", "STR010 = x" + QByteArray(size, '/'));
    Expect_Table({{10, "x" + QString(size, u'/')}});
    SetUp();
    Apply_Timed("lines of blanks and control characters", QByteArray(size, '\x01') + "\nSTR010 = y");
    Expect_Table({{10, "y"}});
    // There is no SetUp from here on: entry 10 must keep its text from the step before. Each CR
    // ends an empty line.
    Apply_Timed("empty lines", QByteArray(size, '\r') + "STR011 = z");
    Expect_Table({{10, "y"}, {11, "z"}});
    Apply_Timed("lines without equals sign", QByteArray("STR001\n").repeated(size / 7));
    Expect_Table({{10, "y"}, {11, "z"}});
}

TEST_F(Lng_Bad_Input_Test, Paths_That_Are_No_Readable_File_Change_Nothing)
{
    const QString fifo = dir.filePath("Pipe.lng");
    // Opening a pipe for reading normally blocks until a writer comes, and /dev/zero never ends,
    // so a reader that simply opened and read these paths would hang the test.
    ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    for (const QString& path : {dir.filePath("Missing.lng"), dir.path(), fifo, QStringLiteral("/dev/zero"),
                                QString()}) {
        SCOPED_TRACE(path.toStdString());
        Read_Lng_File(values, path);
        Expect_Table({});
    }
}

// A table that holds fewer entries than its count says is never written past its end.
TEST_F(Lng_Bad_Input_Test, Short_Table_Is_Not_Overrun)
{
    values.Texts = {QStringLiteral("only")};
    const QString path = dir.filePath("Test.lng");
    Write_Bytes(path, "STR000 = first\nSTR001 = second\nSTR132 = last\n");
    Read_Lng_File(values, path);
    // Entry 0 is replaced, while 1 and 132 are dropped. Comparing the whole list also shows that
    // it did not grow.
    EXPECT_EQ(values.Texts, QStringList{QStringLiteral("first")});
}
