// The end of a run whose outputs' readers never read: every output (status lines, record,
// progress lines, trace) and standard error into pipes that are full and never read, and the names
// of outputs shown escaped in what serupdate says of them.

#include "byte_command.h"
#include "sim_device.h"
#include "updater_process.h"
#include "updater_test_support.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdexcept>
#include <unistd.h>

namespace {

// A pipe as a shell makes it (blocking), already full, whose reader never reads.
struct Full_Pipe {
    int Ends[2] = {-1, -1};
    Full_Pipe()
    {
        if (::pipe2(Ends, O_CLOEXEC) != 0)
            throw std::runtime_error("no pipe");
        ::fcntl(Ends[1], F_SETPIPE_SZ, 4096);
        ::fcntl(Ends[1], F_SETFL, O_NONBLOCK);
        const std::string fill(4096, 'x');
        while (::write(Ends[1], fill.data(), fill.size()) > 0) {
        }
        ::fcntl(Ends[1], F_SETFL, 0);
    }
    ~Full_Pipe()
    {
        ::close(Ends[0]);
        ::close(Ends[1]);
    }
    int Writer() const { return Ends[1]; }
};

Byte_Command Updater(const Workspace& workspace, const SimDevice& device, const std::vector<std::string>& settings)
{
    Byte_Command command;
    command.Program = std::string(std::getenv("BIN_DIR")) + "/serupdate";
    command.Arguments = {device.Port(), "FW", "FR", "PW", "PR", workspace.FirmwareFolder().toStdString(),
                         workspace.Project().toStdString(), "0"};
    command.Settings = {"QT_QPA_PLATFORM=offscreen", "SERUPDATE_EXIT_WHEN_DONE=1", "SERUPDATE_TRACE_LIMIT"};
    command.Settings.insert(command.Settings.end(), settings.begin(), settings.end());
    command.Bound_Seconds = 60;
    return command;
}

// Against the same run with every output in a file: readers that never read cost one grace of
// about 2 s in all, not one for each output, and a full standard error holds nothing.
TEST(OutputsEnd, ReadersThatNeverReadHoldTheEndForOneGraceInAll)
{
    SimDevice device({"--no-pace", "--delay", "0"});
    Workspace workspace;
    Write_Test_File(workspace.Firmware("fw_rpm.sim"), Test_Bytes(8192, 95));  // a trace longer than a pipe holds
    Write_Test_File(workspace.Project(), Test_Bytes(300, 96));
    const std::string folder = workspace.Root.path().toStdString();
    const Byte_Run inFiles = Updater(workspace, device,
                                     {"SERUPDATE_RESULT=" + folder + "/record.json",
                                      "SERUPDATE_PROGRESS=" + folder + "/progress.jsonl",
                                      "SERUPDATE_TRACE=" + folder + "/trace.txt"})
                                 .Run();
    ASSERT_TRUE(inFiles.Ended);
    ASSERT_EQ(inFiles.Exit, 0) << inFiles.Output << inFiles.Errors;

    const Full_Pipe output, errors, record, progress, trace;
    Byte_Command stalled = Updater(workspace, device,
                                   {"SERUPDATE_RESULT=/dev/fd/3", "SERUPDATE_PROGRESS=/dev/fd/4", "SERUPDATE_TRACE=/dev/fd/5"});
    stalled.Handed_In = {{output.Writer(), STDOUT_FILENO}, {errors.Writer(), STDERR_FILENO},
                         {record.Writer(), 3},           {progress.Writer(), 4},
                         {trace.Writer(), 5}};
    const Byte_Run run = stalled.Run();
    ASSERT_TRUE(run.Ended) << "a full pipe holds the run";
    EXPECT_EQ(run.Exit, 3) << "the record that did not reach its reader is in the exit status";
    EXPECT_LT(run.Seconds - inFiles.Seconds, 4.0)
        << "the end took " << run.Seconds << " s against " << inFiles.Seconds << " s with files";
}

// Names of outputs that cannot be opened, holding a line end, an ESC and a byte that is not UTF-8,
// are said escaped, each on a line of its own.
TEST(OutputsEnd, NamesOfOutputsAreShownEscaped)
{
    Workspace workspace;
    const std::string missing = workspace.Root.path().toStdString() + "/no\nsuch\x1B[2J\xFF";
    Byte_Command command;
    command.Program = std::string(std::getenv("BIN_DIR")) + "/serupdate";
    command.Arguments = {"/dev/null", "NO", "FR", "NO", "PR", workspace.FirmwareFolder().toStdString(),
                         workspace.Project().toStdString(), "0"};
    command.Settings = {"QT_QPA_PLATFORM=offscreen", "SERUPDATE_EXIT_WHEN_DONE=1",
                        "SERUPDATE_RESULT=" + missing + "/record.json", "SERUPDATE_PROGRESS=" + missing + "/progress",
                        "SERUPDATE_TRACE=" + missing + "/trace", "SERUPDATE_TRACE_LIMIT"};
    const Byte_Run run = command.Run();
    ASSERT_TRUE(run.Ended);
    EXPECT_EQ(run.Exit, 3);
    const std::string shown = workspace.Root.path().toStdString() + "/no\\nsuch\\u001b[2J\\udcff";
    for (const std::string& said : {"serupdate: no trace: " + shown + "/trace: ",
                                    "serupdate: no progress lines: " + shown + "/progress: ",
                                    "serupdate: the result record was not delivered: " + shown + "/record.json: "})
        EXPECT_NE(run.Errors.find(said), std::string::npos) << said << "\nin:\n" << run.Errors;
    EXPECT_EQ(run.Errors.find('\x1B'), std::string::npos);
    EXPECT_EQ(run.Errors.find('\xFF'), std::string::npos);
}

// Standard error whose reader has gone (a pipe to a program that has ended): what serupdate says
// there is lost, the run and its record are not.
TEST(OutputsEnd, AStandardErrorWhoseReaderHasGoneEndsNoRun)
{
    SimDevice device({"--no-pace", "--delay", "0"});
    Workspace workspace;
    Write_Test_File(workspace.Project(), Test_Bytes(300, 97));
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    ::close(ends[0]);
    const QString record = workspace.Root.filePath("record.json");
    Byte_Command command;
    command.Program = std::string(std::getenv("BIN_DIR")) + "/serupdate";
    // A port that is not there: the run fails and says why on standard error before its record.
    command.Arguments = {workspace.Root.filePath("no-port").toStdString(), "NO", "NO", "PW", "NO",
                         workspace.FirmwareFolder().toStdString(), workspace.Project().toStdString(), "0"};
    command.Settings = {"QT_QPA_PLATFORM=offscreen", "SERUPDATE_EXIT_WHEN_DONE=1",
                        "SERUPDATE_RESULT=" + record.toStdString(), "SERUPDATE_PROGRESS", "SERUPDATE_TRACE"};
    command.Handed_In = {{ends[1], STDERR_FILENO}};
    const Byte_Run run = command.Run();
    ::close(ends[1]);
    ASSERT_TRUE(run.Ended);
    EXPECT_EQ(run.Exit, 1) << "a failed run's own status, not the end by a signal";
    EXPECT_NE(Read_Test_File(record).indexOf("\"verdict\":\"FAILED\""), -1);
}

}  // namespace

