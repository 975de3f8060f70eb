// The Ethernet update dialog: the device found before anything starts, the address handed to
// netupdate, the address fields.
#include "update_dialogs_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST_F(UpdateDialogs, EthernetNeedsAFoundDeviceBeforeNextAndReadBack)
{
    for (int typeForm : {0, 1}) {
        auto dialog = Ethernet(typeForm);
        EXPECT_EQ(dialog->windowTitle(), typeForm ? "Download Configuration from Etherner (UDP)" : "Update Firmware from Etherner (UDP)");
        EXPECT_FALSE(dialog->Esegui_Ping);
        (typeForm ? dialog->Btn_Update : dialog->Btn_Next)->click();
        EXPECT_TRUE(dialog->E_IP1->isVisible());
    }
    EXPECT_EQ(shown, QStringList(2, "Device not found in network"));
    EXPECT_TRUE(log.Calls().isEmpty());
}

TEST_F(UpdateDialogs, EthernetUpdateStartsNetupdateWithTheCheckedAddress)
{
    Program_Values().Last_IP = "127.0.0.300";  // refused: the fields keep their texts
    auto dialog = Ethernet(0);
    EXPECT_EQ(dialog->E_IP1->text(), "0");
    EXPECT_EQ(dialog->L_IP_Address->text(), "Insert the IP Address of  QH20418");
    // Leading zeros: the address pinged is the decimal one, and so is the one handed on.
    Type_Address(*dialog, {" 127", "0 ", "00", " 010 "});
    dialog->Btn_Ping->click();
    ASSERT_TRUE(dialog->Esegui_Ping);
    dialog->Btn_Next->click();
    EXPECT_EQ(Program_Values().Last_IP, " 127.0 .00. 010 ") << "kept as typed";
    EXPECT_FALSE(dialog->E_IP1->isVisible());
    EXPECT_TRUE(dialog->CB_Firmware->isVisible());

    EXPECT_TRUE(dialog->CB_Read_Conf->isEnabled()) << "netupdate honours the read-back boxes";
    dialog->CB_Conf->setChecked(false);
    dialog->Btn_Update->click();
    // Text typed into a field must not add or change parameters.
    Type_Address(*dialog, {"127", "0", "0", "1\" \"--x"});
    dialog->Btn_Update->click();
    Type_Address(*dialog, {"127", "0", "0", "1 2"});
    dialog->Btn_Update->click();

    const QList<ProbeCall> calls = log.Calls();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].Arguments, (QStringList{"127.0.0.10", "2007", "FW", "FR", "NO", "PR", Path("MASTER/fw_rpeth.sim"),
                                               Path("PROJECTS/Plant1/bin/bank_K.bin")}));
    EXPECT_EQ(shown, QStringList(2, "Error!!! Check the Ip Address"));

    dialog->hide();
    dialog->show();  // a new opening: step 1 again, the address from the last Next
    EXPECT_TRUE(dialog->E_IP1->isVisible());
    EXPECT_FALSE(dialog->Esegui_Ping);
    EXPECT_EQ(QStringList({dialog->E_IP1->text(), dialog->E_IP2->text(), dialog->E_IP3->text(), dialog->E_IP4->text()}),
              (QStringList{"127", "0", "00", "010"}));
}

TEST_F(UpdateDialogs, DotMovesToTheNextAddressField)
{
    auto dialog = Ethernet(0);
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    Type_Address(*dialog, {"", "", "", ""});
    dialog->E_IP1->setFocus();
    QLineEdit* fields[] = {dialog->E_IP1, dialog->E_IP2, dialog->E_IP3, dialog->E_IP4};
    const char* typed[] = {"10.", "1.", "2."};
    for (int i = 0; i < 3; ++i) {
        QTest::keyClicks(fields[i], typed[i]);
        EXPECT_EQ(QApplication::focusWidget(), fields[i + 1]) << i;
    }
    QTest::keyClicks(dialog->E_IP4, "3.");
    EXPECT_EQ(QStringList({dialog->E_IP1->text(), dialog->E_IP2->text(), dialog->E_IP3->text(), dialog->E_IP4->text()}),
              (QStringList{"10", "1", "2", "3."}))
        << "the fourth field takes the dot";
}

}  // namespace
