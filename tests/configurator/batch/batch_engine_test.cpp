// The batch engine with real processes: a stand-in that writes serupdate's progress lines and
// result record, and the real serupdate on simulated devices at wire speed.
#include "batch/batch_engine.h"
#include "history/update_history.h"
#include "sim_device.h"
#include "widgets/message_box.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Where the tests read a device's program memory back to find the first bytes of the image.
constexpr uint32_t Configuration_Area = 0x24000;
// The limit for each single wait, not for a whole test; a wait ends as soon as its condition
// holds.
constexpr int Run_Bound_Ms = 120000;

// The path is a macro that the build has to define.
QString Stand_In()
{
    return QStringLiteral(STAND_IN_PATH);
}

// Gives each test a temporary folder with an image in it and a place for the history, and collects
// the messages that would otherwise be shown, so that a test can check that none came or which one
// did.
struct Batch_Fixture : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(QDir(folder.path()).mkpath("MASTER"));
        QFile image(folder.filePath("bank_A.bin"));
        ASSERT_TRUE(image.open(QIODevice::WriteOnly));
        QByteArray bytes(300, '\0');
        // Two bytes that differ from the zeros after them, so that a read-back of 05 02 shows that
        // this image was written.
        bytes[0] = 0x05;
        bytes[1] = 0x02;
        image.write(bytes);
        Set_Message_Handler([this](MessageKind, const QString& text) {
            shown.append(text);
            return MessageAnswer::Ok;
        });
    }
    // The handler holds a pointer to this fixture, so it has to go before the fixture does.
    void TearDown() override { Set_Message_Handler({}); }

    // Only the last two operations are ticked, which is why the firmware word in the expected rows
    // is "Not Used".
    Batch_Settings Plan(const QString& updater) const
    {
        return {.Updater = updater,
                .Master_Dir = folder.filePath("MASTER"),
                .Image_Path = folder.filePath("bank_A.bin"),
                .Hardware_Type = 0,
                .Ticked = {false, false, true, true},
                .History_Path = History_Path()};
    }
    QString History_Path() const { return folder.filePath(History_File_Name); }
    // The history's rows by port: verdict, device identifier, the three words.
    QMap<QString, QStringList> Rows() const
    {
        // Keyed by port, so a second record of a port replaces the first; tests that count runs
        // take the size of the history itself.
        QMap<QString, QStringList> rows;
        for (const History_Record& record : Read_History(History_Path()))
            rows.insert(record.Port, {record.Verdict, record.Device_Id, record.Init, record.Firmware, record.Project});
        return rows;
    }

    QTemporaryDir folder;
    QStringList shown;
};

// The first run holds half-way while the others run to their end beside it.
TEST_F(Batch_Fixture, EachRunTellsItsProgressAndEndsInItsOwnRow)
{
    Batch_Engine engine;
    // The first port lies in the temporary folder because the test later makes a file beside it.
    // The number that ends each name comes back as the run's device identifier.
    const QStringList ports = {folder.filePath("step-11"), "/batch/fail-12", "/batch/ok-13"};
    engine.Ports_Listed(ports, false);
    // What each port's row showed as its run went on.
    QMap<QString, QStringList> seen;
    QObject::connect(&engine, &Batch_Engine::Port_Changed, [&](const QString& path) {
        const Port_Run* run = engine.Run_At(path);
        // The three texts go in with one call and fill %1 to %3; the percentage then takes %4 and
        // the project word %5, as in "11 project write 50 Write in Progress...".
        seen[path].append(QStringLiteral("%1 %2 %3 %4 %5")
                              .arg(run->Device_Id(), run->Phase(), run->Action())
                              .arg(run->Percent())
                              .arg(run->Project()));
    });
    // Set up before the first start, so that no end is missed; its size counts the ends of the
    // whole test.
    QSignalSpy ended(&engine, &Batch_Engine::Run_Ended);
    for (const QString& port : ports)
        ASSERT_TRUE(engine.Start(port, Plan(Stand_In())));
    EXPECT_EQ(engine.Running_Count(), 3);
    EXPECT_FALSE(engine.Start(ports[0], Plan(Stand_In()))) << "one run a port at a time";
    EXPECT_FALSE(engine.Start("/batch/not-listed", Plan(Stand_In())));
    // Half-way, the first run shows what its lines told so far, while the others end.
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine.Run_At(ports[0])->Percent() == 50 && ended.size() == 2; },
                                Run_Bound_Ms));
    EXPECT_EQ(seen[ports[0]].last(), "11 project write 50 Write in Progress...");
    EXPECT_TRUE(engine.Run_At(ports[0])->Running());
    EXPECT_EQ(engine.Running_Count(), 1);
    // The appearance of this file lets the held run go on. The temporary QFile closes it again at
    // the end of the statement.
    QFile(ports[0] + ".go").open(QIODevice::WriteOnly);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended.size() == 3; }, Run_Bound_Ms));
    EXPECT_EQ(engine.Running_Count(), 0);
    EXPECT_EQ(seen[ports[0]].last(), "11 project write 100 OK");
    EXPECT_EQ(seen["/batch/fail-12"].last(), "12 project write 50 Failed");
    const QMap<QString, QStringList> rows = Rows();
    EXPECT_EQ(rows.value(ports[0]), (QStringList{"OK", "11", "OK", "Not Used", "OK"}));
    // A failed run still records the words of its other steps: only the last one says "Failed".
    EXPECT_EQ(rows.value("/batch/fail-12"), (QStringList{"FAILED", "12", "OK", "Not Used", "Failed"}));
    EXPECT_EQ(rows.value("/batch/ok-13"), (QStringList{"OK", "13", "OK", "Not Used", "OK"}));
    EXPECT_EQ(Read_History(History_Path()).size(), 3);
    EXPECT_EQ(engine.Run_At("/batch/fail-12")->Verdict(), "FAILED");
    EXPECT_TRUE(shown.isEmpty()) << shown.join("; ").toStdString();

    // A port's next run starts clean and adds a row of its own.
    ASSERT_TRUE(engine.Start(ports[1], Plan(Stand_In())));
    // Checked right after the start: the earlier "FAILED" must be gone before the new run has told
    // anything.
    EXPECT_TRUE(engine.Run_At(ports[1])->Verdict().isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended.size() == 4; }, Run_Bound_Ms));
    // Four records for three ports, so the second run of fail-12 did not overwrite its first.
    EXPECT_EQ(Read_History(History_Path()).size(), 4);
}

// No wait follows the stop, so the running count, the end signals and the history rows must all be
// in place when it returns. The run that ended earlier keeps its OK.
TEST_F(Batch_Fixture, StoppedRunsAreInterruptedAndRecordedBeforeStopAllReturns)
{
    Batch_Engine engine;
    const QStringList ports = {"/batch/hang-21", "/batch/hang-22", "/batch/ok-23"};
    engine.Ports_Listed(ports, false);
    QSignalSpy ended(&engine, &Batch_Engine::Run_Ended);
    for (const QString& port : ports)
        ASSERT_TRUE(engine.Start(port, Plan(Stand_In())));
    // Only ok-23 ends by itself, so one end means that the two others are the ones still running.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended.size() == 1; }, Run_Bound_Ms));
    // Both hanging runs have told their device: they are under way.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return engine.Run_At(ports[0])->Device_Id() == "21" && engine.Run_At(ports[1])->Device_Id() == "22";
    }, Run_Bound_Ms));
    engine.Stop_All();
    EXPECT_EQ(engine.Running_Count(), 0);
    EXPECT_EQ(ended.size(), 3);
    const QMap<QString, QStringList> rows = Rows();
    EXPECT_EQ(rows.value(ports[0]).value(0), "INTERRUPTED");
    EXPECT_EQ(rows.value(ports[1]).value(0), "INTERRUPTED");
    EXPECT_EQ(rows.value(ports[2]).value(0), "OK");
}

// The start itself is accepted even though the program does not exist; the failure arrives later
// as an ordinary end of the run, with a FAILED record and a note.
TEST_F(Batch_Fixture, AnUpdaterThatCannotStartFailsItsOwnRowOnly)
{
    Batch_Engine engine;
    engine.Ports_Listed({"/batch/ok-31", "/batch/ok-32"}, false);
    QSignalSpy ended(&engine, &Batch_Engine::Run_Ended);
    ASSERT_TRUE(engine.Start("/batch/ok-31", Plan(folder.filePath("no-such-updater"))));
    ASSERT_TRUE(engine.Start("/batch/ok-32", Plan(Stand_In())));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended.size() == 2; }, Run_Bound_Ms));
    const QList<History_Record> history = Read_History(History_Path());
    ASSERT_EQ(history.size(), 2);
    // Told apart by port, since the two runs may end in either order.
    for (const History_Record& record : history) {
        if (record.Port == "/batch/ok-31")
            EXPECT_EQ(QStringList({record.Verdict, record.Note}), QStringList({"FAILED", "the updater could not be started"}));
        else
            EXPECT_EQ(record.Verdict, "OK");
    }
}

// The refusal comes before anything is begun: Start returns false, one message names the path, and
// no history file is made.
TEST_F(Batch_Fixture, AFolderTheCommandLineCannotCarryStartsNothing)
{
    Batch_Engine engine;
    engine.Ports_Listed({"/batch/ok-41"}, false);
    Batch_Settings plan = Plan(Stand_In());
    // The double quote in the name is what makes the path unfit for the command line.
    plan.Image_Path = folder.filePath("a\"b.bin");
    EXPECT_FALSE(engine.Start("/batch/ok-41", plan));
    EXPECT_EQ(engine.Running_Count(), 0);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains(plan.Image_Path)) << shown[0].toStdString();
    EXPECT_FALSE(QFile::exists(History_Path()));
}

// The real serupdate, three at once on three simulated devices at wire speed; one device goes away
// in the middle of its run, and only its row fails.
TEST_F(Batch_Fixture, RealUpdatersWriteEveryDeviceAndOneThatGoesFailsAlone)
{
    // Held by pointer so that one device can be destroyed while the others go on. Their
    // identifiers run from 50 to 53, in the order of the ports.
    std::vector<std::unique_ptr<SimDevice>> devices;
    QStringList ports;
    for (int i = 0; i < 4; ++i) {
        devices.push_back(std::make_unique<SimDevice>(std::vector<std::string>{"--id", std::to_string(50 + i)}));
        ports.append(QString::fromStdString(devices.back()->Port()));
    }
    Batch_Engine engine;
    engine.Ports_Listed(ports, false);
    QSignalSpy ended(&engine, &Batch_Engine::Run_Ended);
    // The real updater is looked for in the folder that the BIN_DIR environment variable names.
    const QString updater = qEnvironmentVariable("BIN_DIR") + "/serupdate";
    for (const QString& port : ports)
        ASSERT_TRUE(engine.Start(port, Plan(updater)));
    // The last device goes once its run is under way: serupdate has opened its port.
    ASSERT_TRUE(QTest::qWaitFor([&] { return devices[3]->Counted().Requests > 0; }, Run_Bound_Ms));
    // Destroying the object takes the simulated device away; the entry stays in the vector as
    // null, so the checks below read only the first three.
    devices[3].reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended.size() == 4; }, Run_Bound_Ms));
    EXPECT_EQ(engine.Running_Count(), 0);

    const QMap<QString, QStringList> rows = Rows();
    ASSERT_EQ(rows.size(), 4);
    for (int i = 0; i < 3; ++i) {
        // The first two entries of a row are the verdict and the device identifier, so device 0
        // must give OK and 50.
        EXPECT_EQ(rows.value(ports[i]).mid(0, 2), (QStringList{"OK", QString::number(50 + i)})) << i;
        EXPECT_EQ(devices[size_t(i)]->Read("program", Configuration_Area, 2), (std::vector<uint8_t>{0x05, 0x02})) << i;
    }
    EXPECT_EQ(rows.value(ports[3]).value(0), "FAILED");
    EXPECT_TRUE(shown.isEmpty()) << shown.join("; ").toStdString();
}

// An image rebuilt while the runs go (the communication parameters changed meanwhile) changes
// nothing of them: each writes, compares and records the image as it was when it started.
TEST_F(Batch_Fixture, AnImageRebuiltDuringTheRunsChangesNothingOfThem)
{
    SimDevice device({"--id", "60"});
    const QString port = QString::fromStdString(device.Port());
    Batch_Engine engine;
    engine.Ports_Listed({port}, false);
    QSignalSpy ended(&engine, &Batch_Engine::Run_Ended);
    QFile image(folder.filePath("bank_A.bin"));
    ASSERT_TRUE(image.open(QIODevice::ReadOnly));
    // Kept from before the start: both the rebuilt image and the expected hash are made from these
    // bytes.
    const QByteArray started = image.readAll();
    image.close();
    ASSERT_TRUE(engine.Start(port, Plan(qEnvironmentVariable("BIN_DIR") + "/serupdate")));
    QByteArray rebuilt = started;
    // The new image differs in just the two bytes that are read back, so 09 03 on the device would
    // show that the run had picked up the rebuilt file.
    rebuilt[0] = 0x09;
    rebuilt[1] = 0x03;
    ASSERT_TRUE(image.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(image.write(rebuilt), rebuilt.size());
    // Closing flushes the new bytes to the file, so they are in place while the run is still
    // awaited.
    image.close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended.size() == 1; }, Run_Bound_Ms));

    EXPECT_EQ(device.Read("program", Configuration_Area, 2), (std::vector<uint8_t>{0x05, 0x02}));
    const QList<History_Record> history = Read_History(History_Path());
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(history[0].Verdict, "OK");
    // The record must carry the hash of the image as it was at the start, although the file at
    // that path now holds other bytes.
    EXPECT_EQ(history[0].Image_Sha256,
              QString::fromLatin1(QCryptographicHash::hash(started, QCryptographicHash::Sha256).toHex()));
    EXPECT_TRUE(shown.isEmpty()) << shown.join("; ").toStdString();
}

}  // namespace
