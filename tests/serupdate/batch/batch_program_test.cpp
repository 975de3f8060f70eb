// The real serupdate-batch with real serupdates against simulated devices: ports updated at once,
// a port that vanishes, command lines it refuses, and a signal that stops them all.

#include "sim_device.h"
#include "updater_test_support.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

// One run of serupdate-batch, started by the constructor. Tests wait for a line or for the end,
// then look at the exit code, the lines and the errors; a run still going when the object is
// destroyed is killed.
class Batch {
public:
    // An empty silenceLimit leaves the variable unset for the program; it does not set it to an
    // empty value.
    explicit Batch(const QStringList& arguments, const QString& silenceLimit = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // These are taken out of the inherited environment so that settings in the shell that runs
        // the tests cannot change what the program does.
        for (const char* name : {"SERUPDATE_TRACE", "SERUPDATE_RESULT", "SERUPDATE_PROGRESS", "SERUPDATE_EXIT_WHEN_DONE",
                                 "SERUPDATE_SILENCE_LIMIT"})
            environment.remove(name);
        // Inserted after the removal above, so the value the program sees is the test's own.
        if (!silenceLimit.isEmpty())
            environment.insert("SERUPDATE_SILENCE_LIMIT", silenceLimit);
        // Must come before start(), which hands the environment to the new process.
        Process.setProcessEnvironment(environment);
        // Returns without waiting. A program that could not be started shows up later, when
        // Wait_For or Finish returns false.
        Process.start(qEnvironmentVariable("BIN_DIR") + "/serupdate-batch", arguments);
    }
    ~Batch()
    {
        // A failed ASSERT leaves the test early with the program still running; it is killed and
        // waited for here so that it does not run on into the next test.
        if (Process.state() != QProcess::NotRunning) {
            Process.kill();
            Process.waitForFinished(10000);
        }
    }
    // Call it once, while the program has not yet been seen to end: waitForFinished also returns
    // false for a process already finished, not just when the 180 seconds run out.
    bool Finish() { return Process.waitForFinished(180000); }
    // A program ended by a signal has no exit code of its own; -1 keeps it apart from the 0, 1 and
    // 2 the tests expect.
    int ExitCode() const { return Process.exitStatus() == QProcess::NormalExit ? Process.exitCode() : -1; }
    QStringList Lines()
    {
        // Reading empties the process's buffer, so the bytes are gathered in Output and each call
        // returns the lines from the start of the run. Decoding the whole again also keeps a
        // character intact that arrived in two reads.
        Output += Process.readAllStandardOutput();
        return QString::fromUtf8(Output).split('\n', Qt::SkipEmptyParts);
    }
    // Hands out what has come since the last call and keeps nothing, unlike Lines().
    QString Errors() { return QString::fromUtf8(Process.readAllStandardError()); }
    // Waits until a line matches; false when the program ended or the bound passed first.
    bool Wait_For(const QRegularExpression& pattern)
    {
        // Until the program has started its state is Starting, which the check for Running below
        // would take for an ended program.
        if (!Process.waitForStarted(30000))
            return false;
        const auto deadline = Clock::now() + std::chrono::seconds(120);
        while (Clock::now() < deadline) {
            // The lines are searched before the state is looked at, so output that arrived
            // together with the program's end is still found. Lines printed before the call count
            // as well.
            for (const QString& line : Lines())
                if (pattern.match(line).hasMatch())
                    return true;
            if (Process.state() != QProcess::Running)
                return false;
            // Lets QProcess take in new output and state changes, and serves as the pause of the
            // loop. Its result does not matter: after 20 ms without output the loop simply looks
            // again.
            Process.waitForReadyRead(20);
        }
        return false;
    }

    // Public because tests need the process id, terminate() and the output as raw text.
    QProcess Process;

private:
    QByteArray Output;
};

// The folders of one test: MASTER/ for the firmware, records for what the batch writes, and images
// next to them. All of it goes when the QTemporaryDir is destroyed.
struct Bench {
    QTemporaryDir Root;
    // The slash at the end is needed, as tests append the file name directly.
    QString Master() const { return Root.filePath("MASTER/"); }
    QString Records() const { return Root.filePath("records"); }
    // Builds a path and no file. Runs without project operations name an image that was never
    // written.
    QString Image(const QString& name) const { return Root.filePath(name); }
    // The records folder has to exist before a batch starts, since a missing one is refused with
    // exit status 2.
    Bench() { QDir().mkpath(Records()); }

    QJsonObject Record(const std::string& port) const
    {
        // Follows the batch's naming: the five characters of "/dev/" are cut and each further
        // slash becomes an underscore, so /dev/pts/7 is found in pts_7.json. It does not fit a
        // port outside /dev.
        QString name = QString::fromStdString(port).mid(5).replace('/', '_');
        // Text that is not a JSON object gives an empty object, whose verdict reads as an empty
        // string and so fails the comparisons with OK or FAILED.
        return QJsonDocument::fromJson(Read_Test_File(Records() + "/" + name + ".json")).object();
    }
};

QStringList Ports_Of(const std::vector<std::unique_ptr<SimDevice>>& devices)
{
    // Keeps the order of the devices: ports[i] is the port of devices[i], which the tests rely on
    // throughout.
    QStringList ports;
    for (const auto& device : devices)
        ports << QString::fromStdString(device->Port());
    return ports;
}

// The summary line of a port: "PORT: VERDICT, ..."; empty when there is none.
QString Summary_Verdict(const QStringList& lines, const QString& port)
{
    // The port is escaped because its name is data, not a pattern. The verdict must be in capitals
    // right after the colon, so a progress line such as "PORT: ended OK" does not match.
    const QRegularExpression summary("^" + QRegularExpression::escape(port) + ": ([A-Z]+), .*, record ");
    QString verdict;
    // When several lines match, the last one counts.
    for (const QString& line : lines)
        if (const QRegularExpressionMatch match = summary.match(line); match.hasMatch())
            verdict = match.captured(1);
    return verdict;
}

TEST(BatchProgram, ThreeDevicesAtOnceAreAllWrittenEachWithItsOwnImage)
{
    std::vector<std::unique_ptr<SimDevice>> devices;
    for (int i = 0; i < 3; ++i)
        devices.push_back(std::make_unique<SimDevice>(std::vector<std::string>{"--no-pace", "--delay", "0"}));
    Bench bench;
    const QByteArray firmware = Test_Bytes(3000, 81);
    Write_Test_File(bench.Master() + "fw_rpm.sim", firmware);
    // Equal in length but made with different second arguments: they have to differ, or the check
    // of which image each device received would prove nothing.
    const QByteArray shared = Test_Bytes(300, 82), own = Test_Bytes(300, 83);
    Write_Test_File(bench.Image("bank_A.bin"), shared);
    Write_Test_File(bench.Image("own.bin"), own);
    const QStringList ports = Ports_Of(devices);

    // Options come first, then the ports, then "--" and the words that hold for all ports. --image
    // PORT=FILE replaces the shared image for that one port, here the middle one.
    Batch batch(QStringList{"--records", bench.Records(), "--image", ports[1] + "=" + bench.Image("own.bin")} + ports
                + QStringList{"--", "FW", "FR", "PW", "PR", bench.Master(), bench.Image("bank_A.bin"), "0"});
    ASSERT_TRUE(batch.Finish());
    EXPECT_EQ(batch.ExitCode(), 0) << batch.Errors().toStdString();
    const QStringList lines = batch.Lines();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Summary_Verdict(lines, ports[i]), "OK");
        // contains() compares whole lines, so nothing may follow "ended OK".
        EXPECT_TRUE(lines.contains(ports[i] + ": ended OK"));
        EXPECT_TRUE(lines.contains(ports[i] + ": firmware read 100 %"));
        const QJsonObject record = bench.Record(devices[i]->Port());
        EXPECT_EQ(record["verdict"].toString(), "OK");
        EXPECT_EQ(record["port"].toString(), ports[i]);
        // Read from the simulated device itself, so a wrong write is found even if the program
        // reports OK.
        EXPECT_EQ(To_Bytes(devices[i]->Read("program", Program_Area, 3000)), firmware);
        EXPECT_EQ(To_Bytes(devices[i]->Read("program", Project_Area, 300)), i == 1 ? own : shared);
    }
    // The runs share one output, and the port in front is what tells their lines apart.
    for (const QString& line : lines)
        EXPECT_TRUE(line.startsWith(ports[0] + ": ") || line.startsWith(ports[1] + ": ") || line.startsWith(ports[2] + ": "))
            << line.toStdString();
    EXPECT_TRUE(Read_Back_Files(bench.Root.filePath("MASTER")).isEmpty());
}

// Pulled, or fallen silent, in the middle of its firmware write, one port fails (a silent one a
// moment after the silence bound, saying why); the others go on to their end.
TEST(BatchProgram, APortThatVanishesOrFallsSilentFailsOnlyItself)
{
    // Each trouble gets new devices and a new bench, because the first round leaves a port that is
    // gone.
    for (const char* trouble : {"vanish", "silent on"}) {
        SCOPED_TRACE(trouble);
        std::vector<std::unique_ptr<SimDevice>> devices;
        for (int i = 0; i < 3; ++i)
            devices.push_back(std::make_unique<SimDevice>());  // the wire's pace
        Bench bench;
        // Long enough at the wire's pace for the test to step in while the write is still going
        // on.
        const QByteArray firmware = Test_Bytes(8192, 84);
        Write_Test_File(bench.Master() + "fw_rpm.sim", firmware);
        Write_Test_File(bench.Image("bank_A.bin"), Test_Bytes(300, 85));
        const QStringList ports = Ports_Of(devices);
        Batch batch(QStringList{"--records", bench.Records()} + ports
                        + QStringList{"--", "FW", "FR", "PW", "PR", bench.Master(), bench.Image("bank_A.bin"), "0"},
                    "3");
        // The digit 1 to 9 leaves out "0 %": some of the firmware has been written when the
        // trouble begins.
        ASSERT_TRUE(batch.Wait_For(QRegularExpression("^" + QRegularExpression::escape(ports[1]) + ": firmware write [1-9]")));
        devices[1]->Ok(trouble);
        ASSERT_TRUE(batch.Finish());
        // One failed port is enough for exit status 1, although the other two end OK.
        EXPECT_EQ(batch.ExitCode(), 1);
        const QStringList lines = batch.Lines();
        EXPECT_EQ(Summary_Verdict(lines, ports[1]), "FAILED");
        EXPECT_EQ(bench.Record(devices[1]->Port())["verdict"].toString(), "FAILED");
        const QString errors = batch.Errors();
        // trouble is a const char*; making one side a std::string compares the text and not the
        // pointers.
        EXPECT_TRUE(errors.contains(ports[1] + ": serupdate: The " + (trouble == std::string("vanish") ? "port vanished" : "device stopped answering")))
            << errors.toStdString();
        // The neighbours on both sides of the failed port must have ended OK in the output, in the
        // record and in the device's memory.
        for (int i : {0, 2}) {
            SCOPED_TRACE(i);
            EXPECT_EQ(Summary_Verdict(lines, ports[i]), "OK");
            EXPECT_EQ(bench.Record(devices[i]->Port())["verdict"].toString(), "OK");
            EXPECT_EQ(To_Bytes(devices[i]->Read("program", Program_Area, 8192)), firmware);
        }
    }
}

// Refused before anything starts: exit status 2 with the reason and the usage, no device asked, no
// record written.
TEST(BatchProgram, ACommandLineThatCannotRunStartsNothing)
{
    SimDevice device({"--no-pace", "--delay", "0"});
    Bench bench;
    Write_Test_File(bench.Master() + "fw_rpm.sim", Test_Bytes(500, 86));
    const QString port = QString::fromStdString(device.Port());
    // In order: a word that is not one of its place, a project read without a project write, a
    // records folder that does not exist, and a missing "--" between the port and the words.
    const QStringList cases[] = {
        {"--records", bench.Records(), port, "--", "FW", "FR", "PX", "PR", bench.Master(), bench.Image("a.bin"), "0"},
        {"--records", bench.Records(), port, "--", "NO", "NO", "NO", "PR", bench.Master(), bench.Image("a.bin"), "0"},
        {"--records", bench.Root.filePath("missing"), port, "--", "FW", "NO", "NO", "NO", bench.Master(), bench.Image("a.bin"), "0"},
        {"--records", bench.Records(), port, "FW", "FR", "NO", "NO", bench.Master(), bench.Image("a.bin"), "0"},
    };
    for (const QStringList& arguments : cases) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        Batch batch(arguments);
        ASSERT_TRUE(batch.Finish());
        EXPECT_EQ(batch.ExitCode(), 2);
        const QString errors = batch.Errors();
        EXPECT_TRUE(errors.startsWith("serupdate-batch: ")) << errors.toStdString();
        EXPECT_TRUE(errors.contains("usage: serupdate-batch"));
        // The reason and the usage go to the error output; the standard output stays empty, so it
        // holds no line of a port.
        EXPECT_TRUE(batch.Lines().isEmpty());
    }
    // Asked after all the cases, so one request from any of them would show.
    EXPECT_EQ(device.Counted().Requests, 0);
    EXPECT_TRUE(QDir(bench.Records()).isEmpty());
}

// SIGTERM, SIGINT or SIGHUP (a terminal closed) to the batch stops every port's run: each records
// INTERRUPTED.
TEST(BatchProgram, ASignalStopsEveryPort)
{
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        std::vector<std::unique_ptr<SimDevice>> devices;
        for (int i = 0; i < 2; ++i)
            devices.push_back(std::make_unique<SimDevice>());
        Bench bench;
        Write_Test_File(bench.Master() + "fw_rpm.sim", Test_Bytes(16384, 87));
        const QStringList ports = Ports_Of(devices);
        // Project operations are off, so the image named here need not exist.
        Batch batch(QStringList{"--records", bench.Records()} + ports
                    + QStringList{"--", "FW", "FR", "NO", "NO", bench.Master(), bench.Image("a.bin"), "0"});
        // Both ports must be in the middle of writing before the signal is sent. The order of
        // waiting does not matter, since a line that came earlier is still found.
        for (const QString& port : ports)
            ASSERT_TRUE(batch.Wait_For(QRegularExpression("^" + QRegularExpression::escape(port) + ": firmware write [1-9]")));
        ::kill(static_cast<pid_t>(batch.Process.processId()), signal);
        ASSERT_TRUE(batch.Finish());
        EXPECT_EQ(batch.ExitCode(), 1);
        const QStringList lines = batch.Lines();
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(Summary_Verdict(lines, ports[i]), "INTERRUPTED");
            EXPECT_EQ(bench.Record(devices[i]->Port())["verdict"].toString(), "INTERRUPTED");
        }
        // No updater outlives the batch: each was ended and reaped.
        const QRegularExpression started(": started, serupdate ([0-9]+),");
        int updaters = 0;
        for (const QString& line : lines) {
            // Signal 0 delivers nothing and just asks whether the process exists. A process that
            // ended but was not waited for would still exist, so a failing kill shows that it was
            // reaped as well.
            if (const QRegularExpressionMatch match = started.match(line); match.hasMatch()) {
                ++updaters;
                EXPECT_NE(::kill(static_cast<pid_t>(match.captured(1).toLongLong()), 0), 0);
            }
        }
        // Without this count the loop above would also pass if no line matched the pattern.
        EXPECT_EQ(updaters, 2);
    }
}

// A port that another run holds, here under another name (one that a terminal would act on), is
// said to be in use before anything runs on it: its record says so, and the name is printed
// escaped. The same device named twice in one batch is refused at once.
TEST(BatchProgram, APortInUseIsSaidBeforeAnythingRunsOnIt)
{
    SimDevice device;
    Bench bench;
    Write_Test_File(bench.Master() + "fw_rpm.sim", Test_Bytes(65536, 89));  // held for seconds
    const QString port = QString::fromStdString(device.Port());
    // The line feed and the escape character are part of the file name. The link leads to the same
    // device, so the two names must be recognised as one port.
    const QString odd = bench.Root.filePath("odd\nname\x1B[2J");
    ASSERT_TRUE(QFile::link(port, odd));
    const QStringList words{"--", "FW", "NO", "NO", "NO", bench.Master(), bench.Image("a.bin"), "0"};

    // Run while the port is still free: the refusal comes from the two names alone and not from
    // another run.
    Batch twice(QStringList{"--records", bench.Records(), port, odd} + words);
    ASSERT_TRUE(twice.Finish());
    EXPECT_EQ(twice.ExitCode(), 2);
    EXPECT_TRUE(twice.Errors().contains("is the same device as port")) << twice.Errors().toStdString();

    Batch holder(QStringList{"--records", bench.Records(), port} + words);
    // Once writing has begun the port is certainly held, and the second batch cannot get there
    // first.
    ASSERT_TRUE(holder.Wait_For(QRegularExpression("^" + QRegularExpression::escape(port) + ": firmware write [1-9]")));
    // Lines() keeps earlier output, so the line with the process id is still there after the wait.
    // The id is compared below with the one the second batch names.
    const QRegularExpressionMatch started
        = QRegularExpression(": started, serupdate ([0-9]+),").match(holder.Lines().join('\n'));
    ASSERT_TRUE(started.hasMatch());

    // A folder of its own keeps the second batch's record apart from the holder's.
    const QString otherRecords = bench.Root.filePath("other");
    QDir().mkpath(otherRecords);
    Batch second(QStringList{"--records", otherRecords, odd} + words);
    ASSERT_TRUE(second.Finish());
    EXPECT_EQ(second.ExitCode(), 1);
    // Read directly, as nothing has taken output from this process before; the check is on the
    // text as it was printed.
    const QString output = QString::fromUtf8(second.Process.readAllStandardOutput());
    EXPECT_FALSE(output.contains(QChar(0x1B))) << "no raw escape reaches the terminal";
    const QString shown = odd.chopped(9) + "\\n" + "name\\u001b[2J";
    const QStringList lines = output.split('\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    // A raw line feed in the name would break a line in two, and the second half would not begin
    // with the escaped name.
    for (const QString& line : lines)
        EXPECT_TRUE(line.startsWith(shown + ": ")) << line.toStdString();
    EXPECT_TRUE(output.contains("ended FAILED: port in use by serupdate (pid " + started.captured(1) + ")"))
        << output.toStdString();
    EXPECT_FALSE(output.contains(": started, serupdate")) << "nothing ran on it";
    // This port is not under /dev, so just the first slash is dropped and the others become
    // underscores. The file name keeps the line feed and the escape character raw; escaping is for
    // the printed text.
    const QJsonObject record
        = QJsonDocument::fromJson(Read_Test_File(otherRecords + "/" + QString(odd).remove(0, 1).replace('/', '_') + ".json"))
              .object();
    EXPECT_EQ(record["verdict"].toString(), "FAILED");
    EXPECT_EQ(record["reason"].toString(), "port busy");
    // Sends SIGTERM, so the test need not wait for the rest of the long write.
    holder.Process.terminate();
    ASSERT_TRUE(holder.Finish());
}

// A record left by an earlier run that went well is replaced before the port's updater starts: an
// updater killed mid-write leaves a record that says its run did not finish, never "OK".
TEST(BatchProgram, AnUpdaterThatDiesLeavesNoEarlierVerdict)
{
    SimDevice device;
    Bench bench;
    Write_Test_File(bench.Master() + "fw_rpm.sim", Test_Bytes(16384, 88));
    const QString port = QString::fromStdString(device.Port());
    const QString recordName = port.mid(5).replace('/', '_');
    // Both values differ from what is expected at the end, so whatever is left of this record
    // would be noticed.
    Write_Test_File(bench.Records() + "/" + recordName + ".json", R"({"verdict":"OK","port":"earlier"})" "\n");
    Batch batch(QStringList{"--records", bench.Records(), port, "--", "FW", "FR", "NO", "NO", bench.Master(),
                            bench.Image("a.bin"), "0"});
    ASSERT_TRUE(batch.Wait_For(QRegularExpression("^" + QRegularExpression::escape(port) + ": firmware write [1-9]")));
    const QRegularExpressionMatch started
        = QRegularExpression(": started, serupdate ([0-9]+),").match(batch.Lines().join('\n'));
    ASSERT_TRUE(started.hasMatch());
    // SIGKILL cannot be caught: the updater gets no chance to write a record itself. The result 0
    // shows that the process was still there to be killed.
    ASSERT_EQ(::kill(static_cast<pid_t>(started.captured(1).toLongLong()), SIGKILL), 0);
    ASSERT_TRUE(batch.Finish());
    EXPECT_EQ(batch.ExitCode(), 1);
    EXPECT_EQ(Summary_Verdict(batch.Lines(), port), "FAILED");
    const QJsonObject record = bench.Record(device.Port());
    EXPECT_EQ(record["verdict"].toString(), "FAILED");
    // This reason tells a run that broke off from one that was refused, whose reason is "port
    // busy".
    EXPECT_EQ(record["reason"].toString(), "not finished");
    // The real port and not "earlier": the whole record was replaced, not just its verdict.
    EXPECT_EQ(record["port"].toString(), port);
    EXPECT_EQ(record["operations"].toString(), "FW FR NO NO");
}

}  // namespace
