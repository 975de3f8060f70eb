// Starting an updater: its command words, its arguments, the wait and its limit.

#include "launch/command_words.h"
#include "launch/launcher.h"
#include "launch_probe.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <sys/wait.h>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

struct SplitCase {
    const char* line;
    QStringList words;
};

TEST(CommandWords, SplitAsTheUpdatersRead)
{
    // Blanks and tabs separate words, however many there are. Quotes only switch that off: they
    // vanish from the word, may begin in its middle, so that ab"c d"e is the one word abc de, and
    // run to the end if left open. An empty pair still makes a word, which keeps later arguments
    // in their places.
    const SplitCase cases[] = {
        {"/dev/ttyUSB0 FW NO PW NO \"/opt/c/MASTER/\" \"/opt/c/PROJECTS/P 1/bin/bank_A.bin\" 0",
         {"/dev/ttyUSB0", "FW", "NO", "PW", "NO", "/opt/c/MASTER/", "/opt/c/PROJECTS/P 1/bin/bank_A.bin", "0"}},
        {"\"C:\\Cfg\\MASTER\\\" next", {"C:\\Cfg\\MASTER\\", "next"}},  // a backslash is no escape
        {"  a   b\t c ", {"a", "b", "c"}},
        {"\"\" x", {"", "x"}},
        {"ab\"c d\"e", {"abc de"}},
        {"\"open to the end", {"open to the end"}},
        {"", {}},
    };
    for (const SplitCase& c : cases)
        EXPECT_EQ(Split_Command_Line(c.line), c.words) << c.line;
}

bool Is_Running(int pid)
{
    // On Linux this file begins with the process id, the name in brackets and the state. Reading
    // by blanks finds the state only while the name has none in it, as with launch_probe.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string skip, name, state;
    if (!(stat >> skip >> name >> state))
        return false;
    // Z marks a process that has ended but has not been waited for by its parent.
    return state != "Z";
}

bool Is_Gone(int pid, std::chrono::milliseconds within)
{
    // A zombie keeps its entry under /proc, so the entry goes only once the process is reaped. The
    // look comes before the check of the time, so a limit of 0 ms still looks once. The sleeps run
    // no Qt events: reaping must not depend on this thread's event loop.
    const auto deadline = Clock::now() + within;
    for (;;) {
        if (!std::ifstream("/proc/" + std::to_string(pid) + "/stat"))
            return true;
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(10ms);
    }
}

std::chrono::milliseconds Elapsed(Clock::time_point since)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since);
}

// Bounds on elapsed time are generous: the machine may be busy, and the faults they catch wait
// for the limit or poll seldom.
TEST(Launcher, MissingProgramReturnsAtOnce)
{
    const auto start = Clock::now();
    Start_Program("/nonexistent/serupdate", "a b", 0);
    EXPECT_LT(Elapsed(start), 1000ms);
}

TEST(Launcher, ArgumentsArriveAsSplit)
{
    // The log must exist before the start, because its constructor sets the variable that the
    // probe inherits.
    ProbeLog log;
    // The empty argument and the slash before a closing quote are the ones easily lost on the way.
    Start_Program(ProbeLog::Program(), "NO \"with blanks inside\" \"/folder/\" \"\" last", 0);
    const QList<ProbeCall> calls = log.Calls();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].Arguments, (QStringList{"NO", "with blanks inside", "/folder/", "", "last"}));
}

TEST(Launcher, WaitsUntilTheProgramEndsAndLeavesNoZombie)
{
    ProbeLog log;
    qputenv("LAUNCH_PROBE_SLEEP_MS", "3000");
    QTemporaryDir folder;
    const QString endFile = folder.filePath("end");
    qputenv("LAUNCH_PROBE_END", endFile.toLocal8Bit());
    const auto start = Clock::now();
    Start_Program(ProbeLog::Program(), "", 0);
    const auto returned = Clock::now();
    EXPECT_GE(returned - start, 3000ms);
    // Measured from the program's own end, not from its start, which a busy machine delays.
    QFile end(endFile);
    ASSERT_TRUE(end.open(QIODevice::ReadOnly)) << "the probe did not end by itself";
    // The probe wrote its steady clock's reading in milliseconds. On Linux that clock is common to
    // all processes, so the two readings can be subtracted: an end at 50000 and a return at 50020
    // make 20 ms.
    const std::chrono::milliseconds ended(end.readAll().toLongLong());
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(returned.time_since_epoch()) - ended, 1000ms);
    const QList<ProbeCall> calls = log.Calls();
    ASSERT_EQ(calls.size(), 1);
    // No time is allowed, so the process must have been reaped before Start_Program returned.
    EXPECT_TRUE(Is_Gone(calls[0].Pid, 0ms)) << "reaped, not a zombie";
}

TEST(Launcher, ProgramStillRunningAtTheLimitIsLeftRunningAndReapedLater)
{
    ProbeLog log;
    // Far longer than the limit of 300 ms, so within this test the probe ends only by the signal
    // sent below.
    qputenv("LAUNCH_PROBE_SLEEP_MS", "60000");
    const auto start = Clock::now();
    Start_Program(ProbeLog::Program(), "", 0, 300ms);
    const auto waited = Elapsed(start);
    EXPECT_GE(waited, 300ms);
    EXPECT_LT(waited, 5000ms) << "waited for the program's end, not for the limit";
    const QList<ProbeCall> calls = log.Calls();
    ASSERT_EQ(calls.size(), 1);
    const int pid = calls[0].Pid;
    // Gives a signal sent at the limit, if there were one, time to take effect before the probe is
    // looked at.
    std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(Is_Running(pid));

    ::kill(pid, SIGTERM);
    EXPECT_TRUE(Is_Gone(pid, 5000ms)) << "a program that ends after the wait must not stay a zombie";
}

TEST(Launcher, HiddenProgramGetsTheOffscreenPlatform)
{
    ProbeLog log;
    // Put back after the two runs, since the environment belongs to the whole test program and
    // later tests start programs from it.
    const QByteArray before = qgetenv("QT_QPA_PLATFORM");
    qputenv("QT_QPA_PLATFORM", "shown-platform");
    Start_Program(ProbeLog::Program(), "", 0);
    // The last argument asks for a hidden run, and that must win over the inherited platform; with
    // 0 above, the inherited one is passed on.
    Start_Program(ProbeLog::Program(), "", 1);
    qputenv("QT_QPA_PLATFORM", before);
    const QList<ProbeCall> calls = log.Calls();
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0].Platform, "shown-platform");
    EXPECT_EQ(calls[1].Platform, "offscreen");
}

TEST(Launcher, WindowsRepaintButTakeNoInputWhileWaiting)
{
    ProbeLog log;
    qputenv("LAUNCH_PROBE_SLEEP_MS", "600");
    QPushButton button("Execute");
    button.show();
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });
    int ticks = 0;
    QTimer clicker;
    clicker.setInterval(50);
    // The timer fires only if the wait processes events, so each tick proves that and at the same
    // time tries the mouse and the keyboard on the button.
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        ++ticks;
        QTest::mouseClick(&button, Qt::LeftButton);
        QTest::keyClick(&button, Qt::Key_Space);
    });
    clicker.start();
    Start_Program(ProbeLog::Program(), "", 0);
    clicker.stop();
    // In 600 ms a 50 ms timer could fire about twelve times; five leaves room for a busy machine.
    EXPECT_GE(ticks, 5) << "events go on being processed";
    EXPECT_EQ(clicks, 0);
    // The same click now counts, which shows that the zero above came from the wait and not from a
    // click that missed.
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1) << "input works again after the wait";
}

}  // namespace

// What the caller learns of a run, and settings added for one run that take the place of the
// inherited ones of the same name.
TEST(Launcher, TellsHowTheProgramWentAndAddsSettings)
{
    ProbeLog log;
    const Program_Run missing = Start_Program("/nonexistent/serupdate", "", 0);
    EXPECT_FALSE(missing.Started);

    const QByteArray before = qgetenv("QT_QPA_PLATFORM");
    qputenv("QT_QPA_PLATFORM", "inherited");
    // The inherited and the added setting bear the same name, and the probe reports the one it
    // got: the added one must replace the other.
    const Program_Run ended = Start_Program(ProbeLog::Program(), "", 0, Start_Program_Limit, {"QT_QPA_PLATFORM=added"});
    qputenv("QT_QPA_PLATFORM", before);
    EXPECT_TRUE(ended.Started && ended.Ended);
    EXPECT_EQ(ended.Exit_Status, 0);
    ASSERT_EQ(log.Calls().size(), 1);
    EXPECT_EQ(log.Calls()[0].Platform, "added");

    qputenv("LAUNCH_PROBE_SLEEP_MS", "60000");
    // By now the log holds two calls, the ended run's and this one's, so the last is the one to
    // stop; otherwise it would sleep on for a minute.
    const Program_Run running = Start_Program(ProbeLog::Program(), "", 0, 300ms);
    EXPECT_TRUE(running.Started);
    EXPECT_FALSE(running.Ended);
    ::kill(log.Calls().last().Pid, SIGTERM);
}
