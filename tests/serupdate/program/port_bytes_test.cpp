// A port path that is not valid UTF-8 (a link named with byte 0xFF that leads to the simulated
// device's terminal) reaches that very port, in serupdate and in serupdate-batch alike, and is
// shown escaped wherever it is printed or recorded.

#include "byte_command.h"
#include "sim_device.h"
#include "updater_process.h"
#include "updater_test_support.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <algorithm>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>

namespace {

const std::string Odd_Name = "port-\xFF";

// The port's path as a record's JSON gives it back: the byte as the lone surrogate U+DCFF.
QString Recorded(const std::string& folder)
{
    // UTF-8 has no form for a lone surrogate, so fromStdString could not yield it; it is appended
    // as a UTF-16 unit instead: 0xDC00 + 0xFF = 0xDCFF.
    return QString::fromStdString(folder + "/port-") + QChar(0xDCFF);
}

// The order of the members matters: Folder is taken from Work, and Path from Folder. The
// destructor's body runs before the members are destroyed, so the link is removed while its folder
// still exists.
struct Odd_Port {
    SimDevice Device{{"--no-pace", "--delay", "0"}};
    Workspace Work;
    std::string Folder = Work.Root.path().toStdString();
    std::string Path = Folder + "/" + Odd_Name;
    std::string Image = Work.Project().toStdString();
    QByteArray Image_Bytes = Test_Bytes(300, 91);

    Odd_Port()
    {
        if (::symlink(Device.Port().c_str(), Path.c_str()) != 0)
            throw std::runtime_error("cannot make the link");
        Write_Test_File(Work.Project(), Image_Bytes);
    }
    // The toolkit's removal of the folder passes over a name that is not UTF-8.
    ~Odd_Port() { ::unlink(Path.c_str()); }

    // Builds the command without running it. Only PW is asked for, so a run needs the project
    // image but no firmware file. The caller's settings are appended after the bare names, so
    // NAME=value stands later than the bare entry for the same variable.
    Byte_Command Updater(const std::vector<std::string>& settings) const
    {
        Byte_Command command;
        command.Program = std::string(std::getenv("BIN_DIR")) + "/serupdate";
        command.Arguments = {Path, "NO", "NO", "PW", "NO", Work.FirmwareFolder().toStdString(), Image, "0"};
        command.Settings = {"QT_QPA_PLATFORM=offscreen", "SERUPDATE_EXIT_WHEN_DONE=1", "SERUPDATE_RESULT",
                            "SERUPDATE_PROGRESS", "SERUPDATE_TRACE", "SERUPDATE_TRACE_LIMIT"};
        command.Settings.insert(command.Settings.end(), settings.begin(), settings.end());
        return command;
    }
};

// Text that does not parse gives an empty object, whose lookups give empty strings, so a missing
// or broken record fails the comparisons instead of crashing the test.
QJsonObject Json_Of(const std::string& text)
{
    return QJsonDocument::fromJson(QByteArray::fromStdString(text)).object();
}

TEST(PortBytes, SerupdateReachesAPortWhosePathIsNotUtf8AndShowsItEscaped)
{
    Odd_Port port;
    const std::string record = port.Folder + "/record.json", trace = port.Folder + "/trace.txt";
    // Progress goes to standard output, so run.Output holds both the status lines and the JSON
    // progress lines searched below.
    const Byte_Run run = port.Updater({"SERUPDATE_RESULT=" + record, "SERUPDATE_PROGRESS=/dev/stdout",
                                       "SERUPDATE_TRACE=" + trace})
                             .Run();
    ASSERT_TRUE(run.Ended);
    EXPECT_EQ(run.Exit, 0) << run.Output << run.Errors;
    EXPECT_NE(run.Output.find("PROJECT : OK"), std::string::npos) << run.Output;
    // The device itself is read back: the status line alone would not show that the link led to
    // this port.
    EXPECT_EQ(To_Bytes(port.Device.Read("program", Project_Area, 300)), port.Image_Bytes);

    const QByteArray written = Read_Test_File(QString::fromStdString(record));
    // The raw text is checked as well as the parsed value, because parsing hides how the character
    // was spelt in the file.
    EXPECT_TRUE(written.contains("/port-\\udcff\"")) << written.toStdString();
    EXPECT_EQ(Json_Of(written.toStdString())["port"].toString(), Recorded(port.Folder));
    EXPECT_NE(run.Output.find("\"port\":\"" + port.Folder + "/port-\\udcff\""), std::string::npos)
        << "the progress lines' start names it as the record does: " << run.Output;
    const QByteArray traced = Read_Test_File(QString::fromStdString(trace));
    EXPECT_TRUE(traced.contains(QByteArray::fromStdString("port " + port.Folder + "/port-\\xFF open at")))
        << traced.toStdString();
    EXPECT_FALSE(traced.contains('\xFF')) << "the trace shows the byte escaped";
}

TEST(PortBytes, APortHeldByAnotherProgramIsFoundThroughThatPath)
{
    Odd_Port port;
    // The lock is taken through the terminal's own path while serupdate is given the link, so the
    // clash appears only if both lead to the same terminal. The descriptor stays open until the
    // run has ended, since closing it releases the lock.
    const int held = ::open(port.Device.Port().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    const std::string record = port.Folder + "/record.json";
    const Byte_Run run = port.Updater({"SERUPDATE_RESULT=" + record}).Run();
    ::close(held);
    ASSERT_TRUE(run.Ended);
    EXPECT_EQ(run.Exit, 1);
    EXPECT_NE(run.Errors.find("serupdate: " + port.Folder + "/port-\\udcff: port in use by "), std::string::npos)
        << run.Errors;
    EXPECT_EQ(run.Errors.find('\xFF'), std::string::npos) << "standard error shows the byte escaped";
    // A run refused for a busy port must still leave a record, with the reason and the port in it.
    const QJsonObject result = Json_Of(Read_Test_File(QString::fromStdString(record)).toStdString());
    EXPECT_EQ(result["reason"].toString(), "port busy");
    EXPECT_EQ(result["port"].toString(), Recorded(port.Folder));
}

TEST(PortBytes, TheBatchStartsItsUpdaterOnThatPortAndRecordsItUnderItsBytes)
{
    Odd_Port port;
    const std::string records = port.Folder + "/records";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(records)));
    Byte_Command batch;
    batch.Program = std::string(std::getenv("BIN_DIR")) + "/serupdate-batch";
    // The port stands before "--"; after it come serupdate's own arguments in their usual order,
    // without the port.
    batch.Arguments = {"--records", records, port.Path, "--", "NO", "NO", "PW", "NO",
                       port.Work.FirmwareFolder().toStdString(), port.Image, "0"};
    batch.Settings = {"SERUPDATE_RESULT", "SERUPDATE_PROGRESS", "SERUPDATE_TRACE", "SERUPDATE_EXIT_WHEN_DONE"};
    const Byte_Run run = batch.Run();
    ASSERT_TRUE(run.Ended);
    EXPECT_EQ(run.Exit, 0) << run.Output << run.Errors;
    const std::string shown = port.Folder + "/port-\\udcff";
    EXPECT_NE(run.Output.find(shown + ": ended OK\n"), std::string::npos) << run.Output;
    EXPECT_EQ(run.Output.find('\xFF'), std::string::npos) << "the batch prints the byte escaped";
    EXPECT_EQ(To_Bytes(port.Device.Read("program", Project_Area, 300)), port.Image_Bytes);

    // The record's name is the port's own bytes, "/" read as "_".
    std::string name = port.Path.substr(1);
    // The leading slash is dropped first, so "/tmp/a/port-" and the byte become "tmp_a_port-" and
    // the byte, with no underscore in front.
    std::replace(name.begin(), name.end(), '/', '_');
    const std::string recordPath = records + "/" + name + ".json";
    struct stat entry {};
    ASSERT_EQ(::stat(recordPath.c_str(), &entry), 0) << "no record at " << recordPath;
    std::string written;
    {
        const int handle = ::open(recordPath.c_str(), O_RDONLY | O_CLOEXEC);
        char buffer[4096];
        // Read with POSIX calls because the name holds the raw byte, which a QString path may not
        // carry. The loop stops at the end of the file (0) or on an error (-1); a failed open thus
        // leaves the text empty and the verdict check fails.
        for (ssize_t n; (n = ::read(handle, buffer, sizeof buffer)) > 0;)
            written.append(buffer, static_cast<size_t>(n));
        ::close(handle);
    }
    ::unlink(recordPath.c_str());
    const QJsonObject result = Json_Of(written);
    EXPECT_EQ(result["verdict"].toString(), "OK");
    EXPECT_EQ(result["port"].toString(), Recorded(port.Folder));
}

// serupdate escapes the names in what it says on standard error; the batch passes those lines on
// as they are, not escaped a second time, led by the port.
TEST(PortBytes, TheBatchPassesOnWhatTheUpdaterSaysEscapedOnce)
{
    Odd_Port port;
    // The name holds one real backslash, and its folder is never made, so the trace cannot be
    // opened and serupdate has a message to print. The run itself must still end with 0.
    const std::string trace = port.Folder + "/no\\such/trace";
    Byte_Command batch;
    batch.Program = std::string(std::getenv("BIN_DIR")) + "/serupdate-batch";
    batch.Arguments = {"--records", port.Folder, port.Path, "--", "NO", "NO", "PW", "NO",
                       port.Work.FirmwareFolder().toStdString(), port.Image, "0"};
    batch.Settings = {"SERUPDATE_RESULT", "SERUPDATE_PROGRESS", "SERUPDATE_TRACE=" + trace, "SERUPDATE_EXIT_WHEN_DONE"};
    const Byte_Run run = batch.Run();
    // The record's name is rebuilt so that it can be removed before the assertions, as a failing
    // ASSERT would leave the test first.
    std::string name = port.Path.substr(1);
    std::replace(name.begin(), name.end(), '/', '_');
    ::unlink((port.Folder + "/" + name + ".json").c_str());
    ASSERT_TRUE(run.Ended);
    EXPECT_EQ(run.Exit, 0) << run.Errors;
    EXPECT_NE(run.Errors.find(port.Folder + "/port-\\udcff: serupdate: no trace: " + port.Folder + "/no\\\\such/trace: "),
              std::string::npos)
        << run.Errors;
}

}  // namespace
