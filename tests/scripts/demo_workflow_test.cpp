// The demo as a newcomer uses it, run by the start script in place of the configurator (offscreen):
// in the demo folder that the script laid out, a configuration is made and written into the
// simulated device behind the script's port with the real serupdate; the configuration is then
// changed on the computer only, and a read-back brings the device's values back. With the script's
// --usb, an adapter is plugged in while the serial update dialog is open, updated through, and
// found in the history window.
#include "configurator_driver.h"
#include "device_config/par_gen_file.h"
#include "files/settings_file.h"
#include "history/history_dialog.h"
#include "history/update_history.h"
#include "widgets/lb_button.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QDir>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include <iostream>
#include <utility>

namespace {

TEST(DemoFolder, ConfigurationWrittenIntoTheSimulatedDeviceAndReadBack)
{
    const QString demo = qEnvironmentVariable("DEMO_FOLDER");
    ASSERT_FALSE(demo.isEmpty()) << "run through scripts/start.sh";
    const QString port = demo + "/ttySIM0";
    // A new demo folder's settings: the demo's port, every other value as without a settings file.
    const StoredSettings seeded = Read_Settings(demo + "/Veldrin.xml");
    const StoredSettings none = No_File_Settings();
    EXPECT_EQ(seeded.Last_Port, port);
    EXPECT_EQ(QStringList({seeded.Project_Name, seeded.Last_IP, seeded.Language_Name}),
              QStringList({none.Project_Name, none.Last_IP, none.Language_Name}));
    EXPECT_EQ(std::pair(seeded.Internet_Enabled, seeded.Update_Check_Enabled),
              std::pair(none.Internet_Enabled, none.Update_Check_Enabled));
    qputenv("SERUPDATE_EXIT_WHEN_DONE", "1");
    Configurator_Session session(demo);
    Serial_Update_Dialog& dialog = session.Windows().FBootSer;

    session.Create_Configuration("Demo1", "RP-M", "19200", "EVEN");
    // The first opening has the demo's port chosen, among the machine's own ports.
    session.driver.Then(&dialog, [&] {
        EXPECT_EQ(dialog.CB_Com->currentData().toString(), port);
        session.Execute_Serial_Update({false, false, true, true});
    });
    session.Click(session.Main().Btn_CreateBin);
    EXPECT_EQ(session.shown, QStringList{Update_Ok_Next});
    session.shown.clear();

    session.Set_Parameters("RP-M", "2400", "NONE");
    ASSERT_EQ(session.ParGen(ParGenElement::MBus_Baudrate), "3");

    session.Choose_Model_For_Download(0);
    session.driver.Then(&dialog, [&] {
        Select(dialog.CB_Com, port);
        dialog.Btn_Update->click();
        dialog.reject();
    });
    session.Click(session.Main().Btn_Download_Conf);
    EXPECT_EQ(session.shown, (QStringList{"Do you want to overwrite the current configuration?", "Finish to read configuration"}));
    EXPECT_EQ(session.ParGen(ParGenElement::Hardware_Type), "0");
    EXPECT_EQ(session.ParGen(ParGenElement::MBus_Baudrate), "6");
    EXPECT_EQ(session.ParGen(ParGenElement::MBus_Parity), "1");
    EXPECT_TRUE(QDir(demo + "/PROJECTS/Demo1").exists());
}

// The script's user types "plug" when this test says it waits for an adapter.
TEST(DemoUsb, AdapterPluggedInWhileTheDialogIsOpenIsUpdatedThroughAndRecorded)
{
    const QString demo = qEnvironmentVariable("DEMO_FOLDER");
    ASSERT_FALSE(demo.isEmpty()) << "run through scripts/start.sh --usb";
    qputenv("SERUPDATE_EXIT_WHEN_DONE", "1");
    Configurator_Session session(demo);
    Serial_Update_Dialog& dialog = session.Windows().FBootSer;
    session.Create_Configuration("Usb1", "RP-M", "9600", "ODD");

    const QString label = QStringLiteral("ttyUSB0 \u2014 FT232R USB UART, FTDI (DEMO0001)");
    auto listed = [&] { return dialog.CB_Com->findText(label) >= 0; };
    session.driver.Then(&dialog, [&] {
        ASSERT_FALSE(listed());
        std::cout << "waiting for an adapter" << std::endl;
        ASSERT_TRUE(QTest::qWaitFor(listed, 60000)) << "no adapter came";
        Select(dialog.CB_Com, label);
        session.Execute_Serial_Update({false, false, true, true});
    });
    session.Click(session.Main().Btn_CreateBin);
    EXPECT_EQ(session.shown, QStringList{Update_Ok_Next});

    session.driver.Then(&session.Windows().FHistory, [&] {
        const QAbstractItemModel* table = session.Windows().FHistory.Table->model();
        ASSERT_EQ(table->rowCount(), 1);
        EXPECT_EQ(table->index(0, 2).data().toString(), "/dev/ttyUSB0 (DEMO0001)");
        EXPECT_EQ(table->index(0, 3).data().toString(), "OK");
        session.Windows().FHistory.reject();
    });
    session.Click(session.Main().Btn_History);
    EXPECT_TRUE(session.driver.Done());
}

}  // namespace
