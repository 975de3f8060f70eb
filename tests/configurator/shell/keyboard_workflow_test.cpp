// A whole update, a batch and a change of language done with Tab, Space, Enter, the arrow keys and
// Escape alone, with the real serupdate on the simulated device.
#include "keyboard_fixture.h"

#include "batch/batch_dialog.h"
#include "common/program_values.h"
#include "device_config/par_gen_file.h"
#include "drawn_caption.h"
#include "files/settings_file.h"
#include "history/update_history.h"
#include "localisation/language.h"
#include "options/language_slot.h"
#include "widgets/lb_button.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

// Enter presses the dialog's default button wherever the focus is: OK in Set Communication, Next and
// then the update in the serial dialog.
TEST_F(Keyboard, EnterPressesTheDefaultButton)
{
    ConfiguratorWindows& windows = session->Windows();
    session->driver.Then(&windows.FNew_Project, [&] {
        windows.FNew_Project.E_New_Proj->setText("Plant1");
        windows.FNew_Project.Btn_OK->click();
    });
    Press(session->Main().Btn_New);
    session->driver.Then(&windows.FParGen, [&] {
        Choose(windows.FParGen.CB_HardType, "RP-M");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    Press(session->Main().Btn_Prm_Gen);
    ASSERT_TRUE(session->driver.Done());
    EXPECT_EQ(windows.FParGen.result(), QDialog::Accepted) << "Enter pressed OK";
    // On a button with the focus, Enter presses that button.
    session->driver.Then(&windows.FParGen, [&] {
        ASSERT_TRUE(Tab_To(windows.FParGen.Btn_Cancel));
        QTest::keyClick(windows.FParGen.Btn_Cancel, Qt::Key_Return);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !windows.FParGen.isVisible(); }, 5000));
    });
    Press(session->Main().Btn_Prm_Gen);
    ASSERT_TRUE(session->driver.Done());
    EXPECT_EQ(windows.FParGen.result(), QDialog::Rejected) << "Enter pressed Cancel";

    session->driver.Then(&windows.FBootSer, [&] {
        Serial_Update_Dialog& dialog = windows.FBootSer;
        Choose(dialog.CB_Com, QString::fromStdString(device.Port()), true);
        QTest::keyClick(dialog.CB_Com, Qt::Key_Return);
        EXPECT_TRUE(dialog.Btn_Update->isVisible()) << "Enter pressed Next";
        EXPECT_TRUE(dialog.Btn_Update->isDefault());
        dialog.reject();
    });
    Press(session->Main().Btn_CreateBin);
    ASSERT_TRUE(session->driver.Done());
}

// In the batch window Tab leaves the ports for the buttons: a port ticked with Space and the batch
// started with keys alone.
TEST_F(Keyboard, BatchPortsAreTickedAndStartedWithKeysAlone)
{
    ConfiguratorWindows& windows = session->Windows();
    session->Create_Configuration("Plant1", "RP-M", "9600", "ODD");
    Press(session->Main().Btn_Batch);
    Batch_Dialog& batch = windows.FBatch;
    ASSERT_TRUE(batch.isVisible());
    Press(batch.CB_Firmware);
    ASSERT_TRUE(Tab_To(batch.T_Ports));
    const QString port = QString::fromStdString(device.Port());
    int row = -1;
    for (int each = 0; each < batch.T_Ports->rowCount(); ++each)
        if (batch.T_Ports->item(each, Batch_Dialog::Col_Port)->data(Qt::UserRole).toString() == port)
            row = each;
    ASSERT_GE(row, 0);
    QTest::keyClick(batch.T_Ports, Qt::Key_Home);
    for (int press = 0; press < row; ++press)
        QTest::keyClick(batch.T_Ports, Qt::Key_Down);
    QTest::keyClick(batch.T_Ports, Qt::Key_Space);
    ASSERT_EQ(batch.T_Ports->item(row, Batch_Dialog::Col_Port)->checkState(), Qt::Checked);
    Press(batch.Btn_Start);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !batch.Engine->Run_At(port)->Verdict().isEmpty(); }, 60000));
    EXPECT_EQ(batch.Engine->Run_At(port)->Verdict(), "OK");
    Press(batch.Btn_Close);
    EXPECT_FALSE(batch.isVisible());
}

// A configuration made, set and written into the device, and the language changed, with keys alone.
TEST_F(Keyboard, MainWorkflowAndLanguageChoiceAreDoneWithKeysAlone)
{
    ConfiguratorWindows& windows = session->Windows();
    Configurator_Window& main = windows.FVeldrinoFirmWare;
    const QString port = QString::fromStdString(device.Port());

    session->driver.Then(&windows.FNew_Project, [&] {
        ASSERT_TRUE(Activate(&windows.FNew_Project));
        QTest::keyClicks(windows.FNew_Project.E_New_Proj, "Plant1");
        Press(windows.FNew_Project.Btn_OK);
    });
    Press(main.Btn_New);

    session->driver.Then(&windows.FParGen, [&] {
        Parameters_Dialog& dialog = windows.FParGen;
        Choose(dialog.CB_HardType, "RP-M");
        Choose(dialog.CB_MBus_Baud, "9600");
        Choose(dialog.CB_MBus_Parity, "ODD");
        Press(dialog.Btn_OK);
    });
    Press(main.Btn_Prm_Gen);
    ASSERT_TRUE(session->driver.Done());
    EXPECT_EQ(session->ParGen(ParGenElement::MBus_Parity), "2");

    session->driver.Then(&windows.FBootSer, [&] {
        Serial_Update_Dialog& dialog = windows.FBootSer;
        Choose(dialog.CB_Com, port, true);
        Press(dialog.Btn_Next);
        // All four boxes come ticked; this workspace has no firmware, so only the configuration goes.
        // Each read-back box follows its write box.
        Press(dialog.CB_Firmware);
        EXPECT_EQ((QList<bool>{dialog.CB_Firmware->isChecked(), dialog.CB_Read_Firm->isChecked(),
                               dialog.CB_Conf->isChecked(), dialog.CB_Read_Conf->isChecked()}),
                  (QList<bool>{false, false, true, true}));
        Press(dialog.Btn_Update);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    Press(main.Btn_CreateBin);
    ASSERT_TRUE(session->driver.Done());
    EXPECT_FALSE(windows.FBootSer.isVisible()) << "Escape closes the dialog";
    const QList<History_Record> history = Read_History(workspace.filePath("PROJECTS/Plant1/history.csv"));
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(history[0].Verdict, "OK");
    EXPECT_EQ(history[0].Operations, "NO NO PW PR");

    session->driver.Then(&windows.FSoftOptions, [&] {
        Options_Dialog& dialog = windows.FSoftOptions;
        ASSERT_EQ(dialog.L_L[0]->text(), "Deutsch");
        Press(dialog.Btn_L[0], Qt::Key_Return);
        EXPECT_TRUE(dialog.isVisible()) << "Enter chose the language and pressed no other button";
        EXPECT_EQ(Drawn_Caption(dialog.Btn_OK->text()), "OK");
        EXPECT_EQ(dialog.windowTitle(), "Software-Optionen");
        Press(dialog.Btn_OK);
    });
    Press(main.Btn_Opz);
    ASSERT_TRUE(session->driver.Done());
    EXPECT_EQ(session->shown, (QStringList{Update_Ok_Next, "Do you want to change the Language from English to Deutsch?"}));
    EXPECT_EQ(Program_Values().Language_Name, "Deutsch");
    EXPECT_EQ(Read_Settings(workspace.filePath(Settings_File_Name)).Language_Name, "Deutsch");
    EXPECT_EQ(Drawn_Caption(main.Btn_New->text()), Text(15));
}

}  // namespace
