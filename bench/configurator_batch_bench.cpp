// Eight devices updated at once by the configurator's batch engine: eight simulated devices at
// 115200 bit/s, each written (firmware and configuration) and read back by its own serupdate
// without a window. Printed: the time of one device alone and of all eight together, the processor
// time of this process and of the eight updaters over the wall time of the batch, and whether each
// of the eight history rows names its own port and verdict and each device holds its configuration.
// scripts/bench.sh runs it.
#include "batch/batch_engine.h"
#include "history/update_history.h"
#include "process_usage.h"
#include "sim_device.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <memory>
#include <sys/resource.h>
#include <vector>

namespace {

constexpr int Devices = 8;
constexpr qsizetype Firmware_Bytes = 32 * 1024;
constexpr qsizetype Image_Bytes = 300;
constexpr uint32_t Configuration_Area = 0x24000;
constexpr double Time_Goal = 1.15;
constexpr double Processor_Goal_Percent = 10.0;
constexpr int Bound_Ms = 600000;

bool Write_File(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray Random_Bytes(qsizetype count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    for (char& byte : bytes)
        byte = char(QRandomGenerator::global()->bounded(256));
    return bytes;
}

// Runs the batch on `ports` and returns its wall time in seconds; false in `ok` when a run did
// not end within the bound.
double Run_Batch(const QStringList& ports, const Batch_Settings& plan, bool* ok)
{
    Batch_Engine engine;
    engine.Ports_Listed(ports, false);
    int ended = 0;
    QObject::connect(&engine, &Batch_Engine::Run_Ended, [&] { ++ended; });
    QElapsedTimer clock;
    clock.start();
    for (const QString& port : ports)
        engine.Start(port, plan);
    *ok = QTest::qWaitFor([&] { return ended == ports.size(); }, Bound_Ms);
    return clock.elapsed() / 1000.0;
}

// Eight runs, one adapter pulled once its device has taken a third of the firmware: the time
// from the pull to its row's end, and every other row.
bool Pulled_In_The_Middle(const Batch_Settings& plan)
{
    std::vector<std::unique_ptr<SimDevice>> devices;
    QStringList ports;
    for (int i = 0; i < Devices; ++i) {
        devices.push_back(std::make_unique<SimDevice>());
        ports.append(QString::fromStdString(devices.back()->Port()));
    }
    Batch_Engine engine;
    engine.Ports_Listed(ports, false);
    QElapsedTimer sincePull;
    double pulledEndedAfter = -1;
    QString pulledVerdict;
    int ended = 0;
    QObject::connect(&engine, &Batch_Engine::Run_Ended, [&](const QString& port, const History_Record& record) {
        ++ended;
        if (port == ports[0]) {
            pulledEndedAfter = sincePull.isValid() ? sincePull.elapsed() / 1000.0 : -1;
            pulledVerdict = record.Verdict;
        }
    });
    for (const QString& port : ports)
        engine.Start(port, plan);
    constexpr int BlocksToPull = Firmware_Bytes / 128 / 3;
    const bool pulled = QTest::qWaitFor([&] { return devices[0]->Counted().Writes >= BlocksToPull; }, Bound_Ms);
    devices[0]->Ok("vanish");
    sincePull.start();
    const bool allEnded = pulled && QTest::qWaitFor([&] { return ended == Devices; }, Bound_Ms);
    int othersOk = 0;
    for (const History_Record& record : Read_History(plan.History_Path))
        othersOk += record.Port != ports[0] && record.Verdict == QLatin1String("OK") ? 1 : 0;
    std::printf("  one adapter pulled after a third of its firmware: its row ended %.2f s after the pull (goal 2 s), "
                "verdict %s; the other %d: %d OK%s\n",
                pulledEndedAfter, qPrintable(pulledVerdict), Devices - 1, othersOk, allEnded ? "" : "; a run did not end");
    return allEnded && pulledVerdict == QLatin1String("FAILED") && othersOk == Devices - 1;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The simulated device lies beside this program unless BIN_DIR says otherwise.
    if (qEnvironmentVariableIsEmpty("BIN_DIR"))
        qputenv("BIN_DIR", QCoreApplication::applicationDirPath().toLocal8Bit());
    QTemporaryDir folder;
    const QByteArray image = Random_Bytes(Image_Bytes);
    if (!folder.isValid() || !QDir(folder.path()).mkpath("MASTER")
        || !Write_File(folder.filePath("MASTER/fw_rpm.sim"), Random_Bytes(Firmware_Bytes))
        || !Write_File(folder.filePath("bank_A.bin"), image)) {
        std::fprintf(stderr, "batch bench: cannot write its files\n");
        return 1;
    }
    const Batch_Settings plan{.Updater = QCoreApplication::applicationDirPath() + "/serupdate",
                          .Master_Dir = folder.filePath("MASTER"),
                          .Image_Path = folder.filePath("bank_A.bin"),
                          .Hardware_Type = 0,
                          .Ticked = {true, true, true, true},
                          .History_Path = folder.filePath(History_File_Name)};

    std::printf("batch: %d simulated devices at 115200 bit/s, a %lld-byte firmware and the configuration "
                "written and read back on each\n", Devices, static_cast<long long>(Firmware_Bytes));
    bool ok = true;
    double alone = 0;
    {
        SimDevice device;
        alone = Run_Batch({QString::fromStdString(device.Port())}, plan, &ok);
    }
    QFile::remove(plan.History_Path);

    std::vector<std::unique_ptr<SimDevice>> devices;
    QStringList ports;
    for (int i = 0; i < Devices; ++i) {
        devices.push_back(std::make_unique<SimDevice>());
        ports.append(QString::fromStdString(devices.back()->Port()));
    }
    // The updaters are reaped as they end, so that the children's time is theirs alone; the
    // simulated devices are reaped only after the figures are taken.
    const double selfBefore = Processor_Seconds(RUSAGE_SELF), childrenBefore = Processor_Seconds(RUSAGE_CHILDREN);
    bool allEnded = true;
    const double together = Run_Batch(ports, plan, &allEnded);
    const double self = Processor_Seconds(RUSAGE_SELF) - selfBefore;
    const double children = Processor_Seconds(RUSAGE_CHILDREN) - childrenBefore;
    ok &= allEnded;

    int rowsRight = 0;
    const QList<History_Record> history = Read_History(plan.History_Path);
    for (int i = 0; i < Devices; ++i) {
        int rowsOfPort = 0;
        bool rowOk = false;
        for (const History_Record& record : history)
            if (record.Port == ports[i]) {
                ++rowsOfPort;
                rowOk = record.Verdict == QLatin1String("OK");
            }
        const std::vector<uint8_t> held = devices[size_t(i)]->Read("program", Configuration_Area, uint32_t(Image_Bytes));
        const bool memoryRight = QByteArray(reinterpret_cast<const char*>(held.data()), qsizetype(held.size())) == image;
        rowsRight += rowsOfPort == 1 && rowOk && memoryRight ? 1 : 0;
    }
    const double share = 100.0 * (self + children) / together;
    std::printf("  one device alone %.1f s; %d together %.1f s, %.3f times the one alone (goal %.2f)\n", alone, Devices,
                together, together / alone, Time_Goal);
    std::printf("  processor: configurator %.2f s + updaters %.2f s over %.1f s = %.2f %% of one core (goal %.0f %%)\n",
                self, children, together, share, Processor_Goal_Percent);
    std::printf("  history: %lld rows, %d of %d naming their own port with verdict OK and the device's memory right"
                " (goal %d, 0 lost)%s\n",
                static_cast<long long>(history.size()), rowsRight, Devices, Devices, ok ? "" : "; a run did not end");
    devices.clear();
    QFile::remove(plan.History_Path);
    ok &= Pulled_In_The_Middle(plan);
    return ok ? 0 : 1;
}
