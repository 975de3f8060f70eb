// serupdate-batch's runs on a stand-in updater: the environment each updater is started in, and
// the bound on what the batch keeps of an updater's output.

#include "batch/batch_run.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct Ran {
    QStringList Printed;
    int Exit_Status = -1;
};

Ran Run_Batch(const QStringList& ports)
{
    QTemporaryDir records;
    Batch_Plan plan;
    plan.Records_Folder = records.path();
    plan.Ports = ports;
    plan.Words = QStringList{"FW", "FR", "NO", "NO", "/tmp/", "/tmp/bank_A.bin", "0"};
    Ran ran;
    Batch_Run batch(plan, QStringLiteral(STAND_IN_PATH), [&ran](const QString& line) { ran.Printed << line; },
                    [&ran](const QString& line) { ran.Printed << "error " + line; });
    QSignalSpy finished(&batch, &Batch_Run::Finished);
    batch.Start();
    EXPECT_TRUE(finished.wait(30000));
    if (!finished.isEmpty())
        ran.Exit_Status = finished.first().first().toInt();
    return ran;
}

TEST(BatchRun, EachUpdaterIsStartedUnattendedWithItsOwnRecord)
{
    const Ran ran = Run_Batch({"/tmp/no-such-port-a", "/tmp/no-such-port-b"});
    EXPECT_EQ(ran.Exit_Status, 0) << ran.Printed.join('\n').toStdString();
    EXPECT_TRUE(ran.Printed.contains("/tmp/no-such-port-a: ended OK"));
    EXPECT_TRUE(ran.Printed.contains("/tmp/no-such-port-b: ended OK"));
}

// A line longer than any progress line is dropped whole, whatever it says: the updater then ended
// without its end line, and its port has failed.
TEST(BatchRun, AnOverlongLineIsNoLine)
{
    const Ran ran = Run_Batch({"/tmp/no-such-port-long", "/tmp/no-such-port-c"});
    EXPECT_EQ(ran.Exit_Status, 1);
    EXPECT_TRUE(ran.Printed.contains("/tmp/no-such-port-long: ended FAILED: serupdate ended with status 0 without a result"))
        << ran.Printed.join('\n').toStdString();
    EXPECT_TRUE(ran.Printed.contains("/tmp/no-such-port-c: ended OK"));
}

}  // namespace
