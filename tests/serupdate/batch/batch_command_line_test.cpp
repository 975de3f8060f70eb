// The command line of serupdate-batch: what it runs for each port, and every line it refuses
// before anything is started.

#include "batch/batch_command_line.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Splits at spaces and drops empty pieces, so doubled spaces do no harm and "" gives an empty
// list. A word that is empty or holds a space cannot be written this way, which is why the
// empty-word check passes its list directly.
QStringList Split(const QString& line)
{
    return line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

TEST(BatchCommandLine, EachPortGetsTheWordsWithItsOwnImageAndRecord)
{
    // The folder has to exist, because the parser refuses a --records folder that is not there.
    QTemporaryDir records;
    const Batch_Command command = Parse_Batch_Command(
        Split("--records " + records.path()
              + " --image /dev/ttyUSB1=/w/b1.bin /dev/ttyUSB0 /dev/ttyUSB1 /dev/serial/by-id/usb-X -- fw FR PW PR /w/MASTER/ /w/bank_A.bin 1"));
    ASSERT_EQ(command.Problem, QString());
    const Batch_Plan& plan = command.Plan;
    EXPECT_EQ(plan.Ports, QStringList({"/dev/ttyUSB0", "/dev/ttyUSB1", "/dev/serial/by-id/usb-X"}));
    // The port goes in front of the seven words after "--", which makes eight parameters. The
    // image is the seventh, at index 6, and is the only word that --image replaces; the lowercase
    // "fw" is passed on as typed.
    EXPECT_EQ(plan.Parameters("/dev/ttyUSB0"), Split("/dev/ttyUSB0 fw FR PW PR /w/MASTER/ /w/bank_A.bin 1"));
    EXPECT_EQ(plan.Parameters("/dev/ttyUSB1"), Split("/dev/ttyUSB1 fw FR PW PR /w/MASTER/ /w/b1.bin 1"));
    EXPECT_EQ(plan.Record_Path("/dev/ttyUSB0"), records.path() + "/ttyUSB0.json");
    // The record's name is the port without "/dev/", with the slashes that remain turned into
    // underscores.
    EXPECT_EQ(plan.Record_Path("/dev/serial/by-id/usb-X"), records.path() + "/serial_by-id_usb-X.json");
    EXPECT_EQ(Parse_Batch_Command(Split("/dev/ttyUSB0 -- FW NO NO NO /w/ f 0")).Plan.Record_Path("/dev/ttyUSB0"),
              "./ttyUSB0.json")
        << "the current folder unless given";
}

TEST(BatchCommandLine, ReadingNeedsAnImageOfItsOwnForEveryPort)
{
    // With PR but no PW the shared image word is not enough: each port needs a file from --image.
    // In the first line below, /dev/pts/2 has none.
    const QString words = " -- NO NO NO PR /w/ /w/DOWNLOAD/bank_A.bin 0";
    EXPECT_NE(Parse_Batch_Command(Split("--image /dev/pts/1=/w/a.bin /dev/pts/1 /dev/pts/2" + words)).Problem, QString());
    // /w/a.bin and /w/./a.bin differ as text, so the parser has to compare cleaned paths to see
    // that they are one file.
    EXPECT_NE(Parse_Batch_Command(Split("--image /dev/pts/1=/w/a.bin --image /dev/pts/2=/w/./a.bin /dev/pts/1 /dev/pts/2" + words))
                  .Problem,
              QString())
        << "one file under two names";
    const Batch_Command ok
        = Parse_Batch_Command(Split("--image /dev/pts/1=/w/a.bin --image /dev/pts/2=/w/b.bin /dev/pts/1 /dev/pts/2" + words));
    EXPECT_EQ(ok.Problem, QString());
    EXPECT_EQ(ok.Plan.Parameters("/dev/pts/2").at(6), "/w/b.bin");
    EXPECT_TRUE(Parse_Batch_Command(Split("--help")).Help);
}

// One line to refuse: the name labels a failure in the trace, the line goes through Split, and the
// last string need only occur somewhere in Problem.
struct Refused {
    const char* name;
    const char* line;
    const char* says;  // a part of the problem's text
};

TEST(BatchCommandLine, ALineThatCannotRunIsRefusedWithItsReason)
{
    // The port counts as parameter 1, so PV, the third word after "--", is reported as parameter
    // 4. /dev/pts/1 and pts/1 differ as text but both lead to pts_1.json, so they are refused for
    // their record.
    const Refused cases[] = {
        {"nothing at all", "", "\"--\""},
        {"no separator", "/dev/ttyUSB0 FW FR PW PR /w/ /w/a.bin 0", "\"--\""},
        {"no port", "-- FW FR PW PR /w/ /w/a.bin 0", "no port"},
        {"six words", "/dev/ttyUSB0 -- FW FR PW PR /w/ /w/a.bin", "6 words"},
        {"eight words", "/dev/ttyUSB0 -- FW FR PW PR /w/ /w/a.bin 0 0", "8 words"},
        {"a mistyped operation", "/dev/ttyUSB0 -- FW FR PV PR /w/ /w/a.bin 0", "parameter 4 (PW|NO)"},
        {"a hardware type serupdate refuses", "/dev/ttyUSB0 -- FW FR PW PR /w/ /w/a.bin 2", "parameter 8"},
        {"nothing to write", "/dev/ttyUSB0 -- NO FR NO PR /w/ /w/a.bin 0", "nothing to write"},
        {"a port twice", "/dev/ttyUSB0 /dev/ttyUSB0 -- FW FR PW PR /w/ /w/a.bin 0", "twice"},
        {"two ports, one record", "/dev/pts/1 pts/1 -- FW FR PW PR /w/ /w/a.bin 0", "record"},
        {"an unknown option", "--record /tmp /dev/ttyUSB0 -- FW FR PW PR /w/ /w/a.bin 0", "unknown option"},
        {"records without a folder", "--records", "needs a value"},
        {"records twice", "--records /tmp --records /tmp /dev/ttyUSB0 -- FW NO NO NO /w/ /w/a.bin 0", "twice"},
        {"records not there", "--records /no/such/folder /dev/ttyUSB0 -- FW NO NO NO /w/ /w/a.bin 0", "not there"},
        {"an image without a file", "--image /dev/ttyUSB0= /dev/ttyUSB0 -- FW NO PW NO /w/ /w/a.bin 0", "PORT=FILE"},
        {"an image for another port", "--image /dev/ttyUSB1=/w/b.bin /dev/ttyUSB0 -- FW NO PW NO /w/ /w/a.bin 0",
         "not among the ports"},
        {"an image twice", "--image /dev/ttyUSB0=/w/b.bin --image /dev/ttyUSB0=/w/c.bin /dev/ttyUSB0 -- FW NO PW NO /w/ /w/a.bin 0",
         "twice"},
        {"reading without images", "/dev/ttyUSB0 -- NO NO NO PR /w/ /w/a.bin 0", "--image /dev/ttyUSB0=FILE"},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.name);
        const Batch_Command command = Parse_Batch_Command(Split(c.line));
        EXPECT_FALSE(command.Help);
        EXPECT_TRUE(command.Problem.contains(QLatin1String(c.says))) << command.Problem.toStdString();
    }
    // An empty word is as refused as serupdate refuses it.
    EXPECT_TRUE(Parse_Batch_Command({"/dev/ttyUSB0", "--", "FW", "NO", "NO", "NO", "", "/w/a.bin", "0"})
                    .Problem.contains("parameter 6"));
}

}  // namespace
