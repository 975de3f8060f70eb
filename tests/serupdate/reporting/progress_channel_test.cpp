// The progress lines as a reader of several updaters sees them: what each event carries, when a
// transfer's progress is written, and that nothing comes after the end.

#include "reporting/progress_channel.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

struct Channel_Under_Test {
    QList<QByteArray> Lines;
    qint64 Clock = 0;
    Progress_Channel Channel{[this](const QByteArray& line) { Lines.append(line); }, [this] { return Clock; }};

    QJsonObject Object(qsizetype i) const { return QJsonDocument::fromJson(Lines.at(i)).object(); }
    QStringList Events() const
    {
        QStringList events;
        for (qsizetype i = 0; i < Lines.size(); ++i)
            events << Object(i)["event"].toString();
        return events;
    }
    // The "done" figures of the progress lines, in order.
    QList<qint64> Done() const
    {
        QList<qint64> done;
        for (qsizetype i = 0; i < Lines.size(); ++i)
            if (Object(i)["event"] == QStringLiteral("progress"))
                done << Object(i)["done"].toInteger();
        return done;
    }
};

const StatusCodes Waiting{InitCode::Waiting, PhaseCode::Waiting, PhaseCode::Waiting};
const StatusCodes Init_Ok{InitCode::Ok, PhaseCode::Waiting, PhaseCode::Waiting};
const StatusCodes Firmware_Writes{InitCode::Ok, PhaseCode::WriteInProgress, PhaseCode::Waiting};
const StatusCodes Firmware_Reads{InitCode::Ok, PhaseCode::ReadInProgress, PhaseCode::Waiting};
const StatusCodes Firmware_Failed{InitCode::Ok, PhaseCode::Error, PhaseCode::Waiting};

TEST(ProgressChannel, EachLineIsOneObjectWithItsEventFirstAndTheTextsAsShown)
{
    Channel_Under_Test t;
    t.Channel.Start("/dev/ttyUSB0", "FW FR PW PR", 1234);
    t.Channel.Status(Waiting);
    t.Channel.Device(37);
    t.Channel.Status(Firmware_Writes);
    t.Channel.Transfer(0, 16384);
    ASSERT_EQ(t.Lines.size(), 5);
    for (const QByteArray& line : t.Lines) {
        EXPECT_TRUE(line.startsWith("{\"event\":\"")) << line.toStdString();
        EXPECT_TRUE(line.endsWith("}\n") && line.count('\n') == 1) << line.toStdString();
        EXPECT_TRUE(QJsonDocument::fromJson(line).isObject()) << line.toStdString();
    }
    EXPECT_EQ(t.Object(0), QJsonObject({{"event", "start"}, {"port", "/dev/ttyUSB0"}, {"operations", "FW FR PW PR"},
                                        {"pid", 1234}}));
    EXPECT_EQ(t.Object(1), QJsonObject({{"event", "status"}, {"init", "Waiting..."}, {"firmware", "Waiting..."},
                                        {"project", "Waiting..."}}));
    EXPECT_EQ(t.Object(2), QJsonObject({{"event", "device"}, {"device_id", 37}}));
    EXPECT_EQ(t.Object(3)["firmware"].toString(), "Write in Progress...");
    EXPECT_EQ(t.Object(4), QJsonObject({{"event", "progress"}, {"phase", "firmware"}, {"action", "write"},
                                        {"done", 0}, {"total", 16384}}));
}

TEST(ProgressChannel, StatusIsWrittenOnlyWhenALineChangesAndTheDeviceOnlyOnce)
{
    Channel_Under_Test t;
    t.Channel.Status(Waiting);
    t.Channel.Status(Waiting);
    t.Channel.Device(37);
    t.Channel.Status(Init_Ok);
    t.Channel.Device(37);
    t.Channel.Status(Init_Ok);
    EXPECT_EQ(t.Events(), QStringList({"status", "device", "status"}));
    EXPECT_EQ(t.Object(2)["init"].toString(), "OK");
}

// Fed every 10 ms, as a fast caller would: lines come at least Least_Gap_Ms apart while bytes move,
// the first says 0 whatever has moved already, and the last, at the end, comes at once.
TEST(ProgressChannel, ProgressIsThrottledStartsAtZeroAndReachesTheTotal)
{
    Channel_Under_Test t;
    t.Channel.Status(Firmware_Writes);
    t.Lines.clear();
    QList<qint64> times;
    for (qint64 done = 128; done <= 16384; done += 128) {
        const qsizetype before = t.Lines.size();
        t.Channel.Transfer(done, 16384);
        if (t.Lines.size() > before)
            times << t.Clock;
        t.Clock += 10;
    }
    const QList<qint64> done = t.Done();
    ASSERT_GE(done.size(), 3);
    EXPECT_EQ(done.first(), 0);
    EXPECT_EQ(done.last(), 16384);
    EXPECT_TRUE(std::is_sorted(done.begin(), done.end()));
    for (qsizetype i = 1; i + 1 < times.size(); ++i)
        EXPECT_GE(times[i] - times[i - 1], Progress_Channel::Least_Gap_Ms) << "line " << i;
    EXPECT_LE(times.size(), 1 + 1280 / Progress_Channel::Least_Gap_Ms + 1);

    // Nothing moves: nothing is written, however long it takes.
    const qsizetype lines = t.Lines.size();
    t.Clock += 5000;
    t.Channel.Transfer(16384, 16384);
    EXPECT_EQ(t.Lines.size(), lines);
}

// A transfer that stops short (a pulled adapter): its last figures are written before the status
// that ends it, and the next transfer starts at 0 with its own action.
TEST(ProgressChannel, ATransferEndsWithItsLastFiguresBeforeTheNextStatus)
{
    Channel_Under_Test t;
    t.Channel.Status(Firmware_Writes);
    t.Channel.Transfer(0, 1000);
    t.Channel.Transfer(1024, 1000);  // the last block is padded: done never passes the total
    t.Channel.Status(Firmware_Reads);
    t.Channel.Transfer(0, 1000);
    t.Clock += 50;
    t.Channel.Transfer(256, 1000);  // within the gap: kept for the end
    t.Channel.Status(Firmware_Failed);
    t.Channel.Transfer(300, 1000);  // no transfer runs: ignored
    EXPECT_EQ(t.Events(), QStringList({"status", "progress", "progress", "status", "progress", "progress", "status"}));
    EXPECT_EQ(t.Done(), QList<qint64>({0, 1000, 0, 256}));
    EXPECT_EQ(t.Object(4)["action"].toString(), "read");
}

TEST(ProgressChannel, EndSaysTheVerdictWithTheRecordsWordsAndIsTheLastLine)
{
    Channel_Under_Test t;
    t.Channel.Status(Firmware_Writes);
    t.Channel.Transfer(0, 4096);
    t.Channel.Transfer(512, 4096);
    t.Clock += 10;
    t.Channel.Transfer(640, 4096);
    t.Channel.End("INTERRUPTED", Firmware_Writes);
    t.Channel.End("FAILED", Firmware_Failed);
    t.Channel.Status(Firmware_Failed);
    t.Channel.Device(1);
    t.Channel.Transfer(4096, 4096);
    t.Channel.Start("/dev/ttyUSB0", "FW NO NO NO", 1);
    EXPECT_EQ(t.Events(), QStringList({"status", "progress", "progress", "end"}));
    EXPECT_EQ(t.Done().last(), 640) << "the figures the transfer reached";
    EXPECT_EQ(t.Object(3), QJsonObject({{"event", "end"}, {"verdict", "INTERRUPTED"}, {"init", "OK"},
                                        {"firmware", "Interrupted"}, {"project", "Not Run"}}));
}

}  // namespace
