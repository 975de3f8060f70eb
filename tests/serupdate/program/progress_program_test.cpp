// SERUPDATE_PROGRESS: the progress lines of the real serupdate against the simulated device at the
// wire's pace, for a run that holds, one whose port vanishes and one that is signalled.

#include "sim_device.h"
#include "updater_process.h"
#include "updater_test_support.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// The lines that are JSON objects; the status lines printed beside them are left aside.
QList<QJsonObject> Objects(const QStringList& lines)
{
    // A line that does not parse gives a null document, for which isObject() is false. So a status
    // line such as "INIT : OK", an empty line or one caught half written drops out without an
    // error, and the others keep their order.
    QList<QJsonObject> objects;
    for (const QString& line : lines) {
        const QJsonDocument document = QJsonDocument::fromJson(line.toUtf8());
        if (document.isObject())
            objects << document.object();
    }
    return objects;
}

QList<QJsonObject> Of_Event(const QList<QJsonObject>& objects, const QString& event)
{
    // An object without an "event" key reads as an empty string here, so it matches no named
    // event.
    QList<QJsonObject> found;
    for (const QJsonObject& object : objects)
        if (object["event"].toString() == event)
            found << object;
    return found;
}

// Reads the updater's output until `seen` holds for its lines; false when the program ended or
// the bound passed first.
bool Wait_For_Line(Updater& run, const std::function<bool(const QJsonObject&)>& seen)
{
    if (!run.Process.waitForStarted(30000))
        return false;
    // The 120 seconds count from the moment the program runs; the wait for its start above has its
    // own bound.
    const auto deadline = Clock::now() + std::chrono::seconds(120);
    while (Clock::now() < deadline) {
        // The lines are searched before the state of the process is asked, so a match already
        // among them counts even if the program has ended by now.
        for (const QJsonObject& object : Objects(run.Lines()))
            if (seen(object))
                return true;
        if (run.Process.state() != QProcess::Running)
            return false;
        // Lets QProcess take in new output without an event loop and paces the rounds. Its result
        // does not matter: a timeout of 20 ms only leads to the next look.
        run.Process.waitForReadyRead(20);
    }
    return false;
}

bool Firmware_Moving(const QJsonObject& object)
{
    // A transfer's first progress line has "done" at 0, so only a figure above 0 shows that data
    // has moved. The action is not looked at: in a run that writes first, the first match belongs
    // to the write.
    return object["event"] == QStringLiteral("progress") && object["phase"] == QStringLiteral("firmware")
           && object["done"].toInteger() > 0;
}

QJsonObject Record(const QString& path)
{
    // Text that is no JSON object gives an empty one; its values are undefined, so a comparison
    // with an expected text fails instead of crashing.
    return QJsonDocument::fromJson(Read_Test_File(path)).object();
}

// The progress lines in runs of one phase and action each, in their order.
struct Transfer_Run {
    QString phase, action;
    // The "done" figure of each line of the run, so its size is also the number of lines.
    QList<qint64> done;
    qint64 total = 0;
};

QList<Transfer_Run> Transfers(const QList<QJsonObject>& objects)
{
    // Example: firmware write 0, 4096 and then firmware read 0, 4096 give two runs with two
    // figures each. Two transfers in a row with the same phase and action would come out as one
    // run.
    QList<Transfer_Run> runs;
    for (const QJsonObject& p : Of_Event(objects, "progress")) {
        const QString phase = p["phase"].toString(), action = p["action"].toString();
        // isEmpty() must be asked first, since last() on an empty list is not allowed.
        if (runs.isEmpty() || runs.last().phase != phase || runs.last().action != action)
            runs.append({phase, action, {}, p["total"].toInteger()});
        // Each run takes its total from its first line; a later line with another total is
        // reported, but the grouping goes on.
        runs.last().done << p["done"].toInteger();
        EXPECT_EQ(p["total"].toInteger(), runs.last().total);
    }
    return runs;
}

TEST(ProgressLines, ARunTellsItsStartStatusDeviceRisingProgressAndEnd)
{
    // The progress lines go to standard output among the status lines, and the record to a file of
    // its own, so that the two accounts of one run can be compared below.
    SimDevice device;  // the wire's pace: each transfer takes long enough for several lines
    Workspace workspace;
    Write_Test_File(workspace.Firmware("fw_rpm.sim"), Test_Bytes(4096, 71));
    Write_Test_File(workspace.Project(), Test_Bytes(300, 72));
    const QString recordPath = workspace.Root.filePath("result.json");
    Updater run(workspace.Parameters(device.Port(), "FW FR PW PR"), true,
                {{"SERUPDATE_PROGRESS", "/dev/stdout"}, {"SERUPDATE_RESULT", recordPath}});
    ASSERT_TRUE(run.Process.waitForStarted(30000));
    // The id has to be taken while the program runs; QProcess gives 0 once it has ended.
    const qint64 pid = run.Process.processId();
    ASSERT_TRUE(run.Finish());
    EXPECT_EQ(run.ExitCode(), 0);
    const QStringList lines = run.Lines();
    for (const QString& line : Lines("OK", "OK", "OK"))
        EXPECT_TRUE(lines.contains(line)) << "the status lines are printed as before";
    const QList<QJsonObject> objects = Objects(lines);
    // With two objects at least, first() and last() below are different lines.
    ASSERT_GE(objects.size(), 2);

    EXPECT_EQ(objects.first()["event"].toString(), "start");
    EXPECT_EQ(objects.first()["port"].toString(), QString::fromStdString(device.Port()));
    EXPECT_EQ(objects.first()["operations"].toString(), "FW FR PW PR");
    EXPECT_EQ(objects.first()["pid"].toInteger(), pid);
    const QJsonObject record = Record(recordPath);
    // The whole object is compared, so a key too many or too few fails as well. The verdict is
    // taken from the record to show that both agree, and the next check pins it to "OK".
    EXPECT_EQ(objects.last(), QJsonObject({{"event", "end"}, {"verdict", record["verdict"]}, {"init", "OK"},
                                           {"firmware", "OK"}, {"project", "OK"}}));
    EXPECT_EQ(record["verdict"].toString(), "OK");
    EXPECT_EQ(Of_Event(objects, "end").size(), 1);

    const QList<QJsonObject> devices = Of_Event(objects, "device");
    ASSERT_EQ(devices.size(), 1);
    EXPECT_EQ(devices.first()["device_id"], record["device_id"]);

    const QList<QJsonObject> statuses = Of_Event(objects, "status");
    QStringList firmwareTexts;
    for (qsizetype i = 0; i < statuses.size(); ++i) {
        if (i > 0) {
            EXPECT_NE(statuses[i], statuses[i - 1]) << "a status line is written only when a line changes";
        }
        // A status line is also written when only another phase changes, and then the firmware
        // text repeats. Repeats are folded, so that the list holds just the steps of the firmware
        // line.
        if (firmwareTexts.isEmpty() || firmwareTexts.last() != statuses[i]["firmware"].toString())
            firmwareTexts << statuses[i]["firmware"].toString();
    }
    EXPECT_EQ(firmwareTexts, QStringList({"Waiting...", "Write in Progress...", "Read in Progress...", "OK"}));
    EXPECT_EQ(statuses.last()["project"].toString(), "OK");

    const QList<Transfer_Run> transfers = Transfers(objects);
    // The loop below indexes four runs, so another number has to stop the test here.
    ASSERT_EQ(transfers.size(), 4);
    const char* expected[4][2] = {{"firmware", "write"}, {"firmware", "read"}, {"project", "write"}, {"project", "read"}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(transfers[i].phase, expected[i][0]);
        EXPECT_EQ(transfers[i].action, expected[i][1]);
        // Runs 0 and 1 are the firmware with 4096 bytes, runs 2 and 3 the project with 300, the
        // sizes of the files written above.
        EXPECT_EQ(transfers[i].total, i < 2 ? 4096 : 300);
        EXPECT_EQ(transfers[i].done.first(), 0);
        EXPECT_EQ(transfers[i].done.last(), transfers[i].total);
        // Equal neighbours pass; only a figure that falls back fails.
        EXPECT_TRUE(std::is_sorted(transfers[i].done.begin(), transfers[i].done.end()));
    }
    // The first line says 0 and the last 4096, so four lines mean at least two more between them.
    EXPECT_GE(transfers[0].done.size(), 4) << "a write of a few seconds is followed as it goes";
}

// The adapter is pulled in the middle of the firmware write: the lines end FAILED, with the write's
// last figures short of its total. They go to a file here, which keeps what it held before.
TEST(ProgressLines, APortThatVanishesEndsTheLinesFailed)
{
    SimDevice device;
    Workspace workspace;
    // 16384 bytes at the wire's pace leave time to see the write begin and pull the port well
    // before its end.
    Write_Test_File(workspace.Firmware("fw_rpm.sim"), Test_Bytes(16384, 73));
    const QString progressPath = workspace.Root.filePath("progress.jsonl");
    // This text is no JSON, so Objects() skips it, and only the check of the first line below
    // looks for it.
    Write_Test_File(progressPath, "an earlier run\n");
    const QString recordPath = workspace.Root.filePath("result.json");
    Updater run(workspace.Parameters(device.Port(), "FW FR NO NO"), true,
                {{"SERUPDATE_PROGRESS", progressPath}, {"SERUPDATE_RESULT", recordPath}});
    ASSERT_TRUE(run.Process.waitForStarted(30000));
    const auto deadline = Clock::now() + std::chrono::seconds(120);
    bool moving = false;
    // Wait_For_Line reads the program's output, but here the lines go to a file, so the file is
    // read anew in each round.
    while (!moving && Clock::now() < deadline && run.Process.state() == QProcess::Running) {
        for (const QJsonObject& object : Objects(QString::fromUtf8(Read_Test_File(progressPath)).split('\n')))
            moving = moving || Firmware_Moving(object);
        // Serves as the pause between two looks, and returns early if the program ends.
        run.Process.waitForFinished(20);
    }
    // The loop also stops at the deadline or when the program ends, so the flag has to be checked
    // before the port is pulled.
    ASSERT_TRUE(moving) << "the firmware write has begun";
    device.Ok("vanish");
    ASSERT_TRUE(run.Finish());
    EXPECT_EQ(run.ExitCode(), 1);

    // The newline after the last line would otherwise give an empty piece at the end.
    const QStringList lines = QString::fromUtf8(Read_Test_File(progressPath)).split('\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first(), "an earlier run");
    const QList<QJsonObject> objects = Objects(lines);
    ASSERT_FALSE(objects.isEmpty());
    EXPECT_EQ(objects.last()["event"].toString(), "end");
    EXPECT_EQ(objects.last()["verdict"].toString(), "FAILED");
    EXPECT_EQ(objects.last()["verdict"], Record(recordPath)["verdict"]);
    EXPECT_EQ(objects.last()["firmware"].toString(), "Error");
    const QList<Transfer_Run> transfers = Transfers(objects);
    // Only the write has progress lines: the read-back was asked for with FR but never began.
    ASSERT_EQ(transfers.size(), 1);
    EXPECT_LT(transfers[0].done.last(), 16384);
}

TEST(ProgressLines, ASignalledRunEndsTheLinesInterrupted)
{
    // Each signal gets a device and a workspace of its own, so the second round starts from the
    // same state as the first.
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        SimDevice device;
        Workspace workspace;
        Write_Test_File(workspace.Firmware("fw_rpm.sim"), Test_Bytes(16384, 74));
        Updater run(workspace.Parameters(device.Port(), "FW FR NO NO"), true, {{"SERUPDATE_PROGRESS", "/dev/stdout"}});
        // The signal is sent only once firmware bytes are counted, so it falls into the transfer
        // and not into the start.
        ASSERT_TRUE(Wait_For_Line(run, Firmware_Moving));
        ::kill(static_cast<pid_t>(run.Process.processId()), signal);
        ASSERT_TRUE(run.Finish(30000));
        const QList<QJsonObject> objects = Objects(run.Lines());
        ASSERT_FALSE(objects.isEmpty());
        // INIT was over before the signal and keeps its "OK"; the project was never asked for, so
        // it says "Not Used" and not "Interrupted".
        EXPECT_EQ(objects.last(), QJsonObject({{"event", "end"}, {"verdict", "INTERRUPTED"}, {"init", "OK"},
                                               {"firmware", "Interrupted"}, {"project", "Not Used"}}));
    }
}

// A pipe whose reader does not read (its buffer is full already) never holds the update: the run
// ends as it would without it; a pipe that nobody reads is refused at once and said.
TEST(ProgressLines, APipeThatIsNotReadNeverHoldsTheUpdate)
{
    SimDevice device({"--no-pace", "--delay", "0"});
    Workspace workspace;
    Write_Test_File(workspace.Firmware("fw_rpm.sim"), Test_Bytes(4000, 75));
    const QString pipePath = workspace.Root.filePath("progress.pipe");
    ASSERT_EQ(::mkfifo(pipePath.toLocal8Bit().constData(), 0600), 0);
    {
        // Nobody has the pipe open for reading in this block, a state in which a plain blocking
        // open for writing would wait for a reader without end.
        Updater unread(workspace.Parameters(device.Port(), "FW FR NO NO"), true, {{"SERUPDATE_PROGRESS", pipePath}}, true);
        ASSERT_TRUE(unread.Finish());
        EXPECT_EQ(unread.ExitCode(), 0);
        EXPECT_TRUE(unread.Errors().contains("no progress lines: " + pipePath + ": a pipe that nobody reads"));
    }
    // The reader has to come first: a non-blocking open for writing fails while the pipe has no
    // reader. O_NONBLOCK lets this open return although there is no writer yet.
    const int reader = ::open(pipePath.toLocal8Bit().constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    const int filler = ::open(pipePath.toLocal8Bit().constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(filler, 0);
    const QByteArray piece(4096, 'x');
    // Fills the pipe until a write would have to wait; being non-blocking, it then returns -1 with
    // EAGAIN. errno is checked right after the loop, before another call can change it.
    while (::write(filler, piece.constData(), piece.size()) > 0) {
    }
    ASSERT_EQ(errno, EAGAIN) << "the pipe is full";
    // Both descriptors stay open until this run has ended, so the pipe has a reader all the time
    // and nothing drains it.
    Updater stalled(workspace.Parameters(device.Port(), "FW FR NO NO"), true, {{"SERUPDATE_PROGRESS", pipePath}});
    ASSERT_TRUE(stalled.Finish());
    EXPECT_EQ(stalled.ExitCode(), 0);
    EXPECT_EQ(stalled.Lines(), Lines("OK", "OK", "Not Used"));
    ::close(filler);
    ::close(reader);
}

}  // namespace
