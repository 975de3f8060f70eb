// A technician's round as a user would make it: the serial update dialog is open when the USB
// adapter is plugged in; the adapter shows in the list by what it is, the configuration is written
// through it into the device at the end of its cable with the real serupdate, and the history
// window shows the run with the adapter's serial number. umockdev simulates the adapter (the test
// runs under umockdev-wrapper, and so do the programs it starts); the simulated device serves the
// adapter's line at wire speed behind the adapter's node.
#include "configurator_driver.h"
#include "history/history_dialog.h"
#include "history/update_history.h"
#include "sim_device.h"
#include "usb_bed.h"
#include "widgets/lb_button.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

constexpr uint32_t Configuration_Area = 0x24000;

QStringList Labels(const QComboBox* list)
{
    QStringList labels;
    for (int i = 0; i < list->count(); ++i)
        labels.append(list->itemText(i));
    return labels;
}

TEST(PluggedAdapter, PluggedInWhileTheDialogIsOpenThenUpdatedThroughAndRecorded)
{
    ASSERT_TRUE(Usb_Bed::Preloaded()) << "the test program runs under umockdev-wrapper";
    QTemporaryDir workspace;
    ASSERT_TRUE(workspace.isValid());
    ASSERT_TRUE(QFile::copy(qEnvironmentVariable("BIN_DIR") + "/serupdate", workspace.filePath("serupdate")));
    qputenv("SERUPDATE_EXIT_WHEN_DONE", "1");
    qunsetenv("EXTRA_SERIAL_PORTS");
    Usb_Bed bed;
    Configurator_Session session(workspace.path());
    Serial_Update_Dialog& dialog = session.Windows().FBootSer;
    session.Create_Configuration("Plant1", "RP-M", "9600", "ODD");

    const Usb_Adapter adapter{"1-2", "ttyUSB0", "A50285BI"};
    const QString label = QStringLiteral("ttyUSB0 \u2014 FT232R USB UART, FTDI (A50285BI)");
    const QString node = "/dev/ttyUSB0";
    std::optional<SimDevice> device;
    session.driver.Then(&dialog, [&] {
        ASSERT_FALSE(Labels(dialog.CB_Com).contains(label)) << "plugged in only now";
        device.emplace();
        bed.Plug(adapter, device->Port());
        // Within a second is serial_ports_test's to hold; here the run through the adapter counts.
        ASSERT_TRUE(QTest::qWaitFor([&] { return Labels(dialog.CB_Com).contains(label); }, 5000))
            << Labels(dialog.CB_Com).join(" | ").toStdString();
        Select(dialog.CB_Com, label);
        EXPECT_EQ(dialog.CB_Com->currentData().toString(), node);
        session.Execute_Serial_Update({false, false, true, true});
    });
    session.Click(session.Main().Btn_CreateBin);
    ASSERT_TRUE(device);
    EXPECT_EQ(session.shown, QStringList{Update_Ok_Next});
    const std::vector<uint8_t> written = device->Read("program", Configuration_Area, 2);
    EXPECT_EQ(written, (std::vector<uint8_t>{0x05, 0x02})) << "9600 bit/s, odd parity in the device";

    // The run, told by serupdate's own record, with the serial number it found behind the port.
    const QList<History_Record> history
        = Read_History(workspace.filePath("PROJECTS/Plant1/" + QString(History_File_Name)));
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(QStringList({history[0].Kind, history[0].Port, history[0].Adapter_Serial, history[0].Verdict}),
              QStringList({"update", node, "A50285BI", "OK"}));

    session.driver.Then(&session.Windows().FHistory, [&] {
        const QAbstractItemModel* table = session.Windows().FHistory.Table->model();
        ASSERT_EQ(table->rowCount(), 1);
        EXPECT_EQ(table->index(0, 2).data().toString(), node + " (A50285BI)");
        EXPECT_EQ(table->index(0, 3).data().toString(), "OK");
        session.Windows().FHistory.reject();
    });
    session.Click(session.Main().Btn_History);
    EXPECT_TRUE(session.driver.Done());
    EXPECT_TRUE(session.driver.Unexpected.isEmpty()) << session.driver.Unexpected.join("; ").toStdString();
    bed.Pull(adapter);
    qunsetenv("SERUPDATE_EXIT_WHEN_DONE");
}

}  // namespace
