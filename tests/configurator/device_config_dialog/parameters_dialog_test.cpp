// The parameters dialog's values: what it shows of the stored file, what it checks, saves and
// keeps, and when it asks before closing.
#include "parameters_dialog_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <gtest/gtest.h>

namespace {

TEST_F(ParGenDialog, WithoutAFileEveryControlShowsItsDefault)
{
    Open();
    EXPECT_EQ(dialog->CB_HardType->currentText(), "RP-ETH");
    EXPECT_EQ(dialog->CB_MBus_Baud->currentText(), "2400");
    EXPECT_EQ(dialog->CB_MBus_Parity->currentText(), "EVEN");
    QStringList octets;
    for (QLineEdit* edit : {dialog->E_IP1, dialog->E_IP2, dialog->E_IP3, dialog->E_IP4, dialog->E_SM1, dialog->E_SM2,
                            dialog->E_SM3, dialog->E_SM4, dialog->E_GAT1, dialog->E_GAT2, dialog->E_GAT3, dialog->E_GAT4})
        octets.append(edit->text());
    EXPECT_EQ(octets.join('.'), "192.168.0.5.255.255.255.0.192.168.0.1");
    EXPECT_FALSE(dialog->CB_En_GAT->isChecked());
    EXPECT_FALSE(dialog->Is_Change);
    EXPECT_TRUE(shown.empty());
}

TEST_F(ParGenDialog, StoredTextsAreShownAsTheyStand)
{
    Write_ParGen("<Ethernet_En_GAT>yes</Ethernet_En_GAT><MBus_Parity>2</MBus_Parity><Hardware_Type>0</Hardware_Type>"
                 "<MBus_Baudrate>7</MBus_Baudrate><Ethernet_IP1>300</Ethernet_IP1><Ethernet_SM4>abc</Ethernet_SM4>");
    Open();
    EXPECT_EQ(dialog->CB_HardType->currentIndex(), 0);
    EXPECT_EQ(dialog->CB_MBus_Baud->currentText(), "38400");
    EXPECT_EQ(dialog->CB_MBus_Parity->currentText(), "ODD");
    EXPECT_EQ(dialog->E_IP1->text(), "300");
    EXPECT_EQ(dialog->E_SM4->text(), "abc");
    EXPECT_EQ(dialog->E_IP2->text(), "168");
    EXPECT_FALSE(dialog->CB_En_GAT->isChecked());
    EXPECT_FALSE(dialog->GB_Ethernet->isVisible());
    EXPECT_FALSE(dialog->Is_Change);
}

TEST_F(ParGenDialog, ChecksStopAtTheFirstFailingField)
{
    Open();
    Type(dialog->E_IP2, "256");
    Type(dialog->E_SM1, "x");
    dialog->Btn_OK->click();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, MessageKind::Error);
    EXPECT_EQ(shown[0].text, "Error Ethernet!! IP Address 2 must be between 0 and 255");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->E_IP2->text(), "256");
    EXPECT_FALSE(QFile::exists(Program_Values().ParGen_Path));
}

TEST_F(ParGenDialog, UsedGatewayIsCheckedToo)
{
    Open();
    dialog->CB_En_GAT->click();
    Type(dialog->E_GAT3, "-1");
    dialog->Btn_OK->click();
    EXPECT_EQ(Shown_Texts(), QStringList{"Error Ethernet!! GATEWAY IP 3 must be between 0 and 255"});
    EXPECT_FALSE(QFile::exists(Program_Values().ParGen_Path));
}

TEST_F(ParGenDialog, UnusedGatewayIsSavedUnchecked)
{
    Open();
    Type(dialog->E_GAT1, "999");
    dialog->Btn_OK->click();
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_FALSE(dialog->isVisible());
    const ParGenTexts expected = {"2", "3", "1", "192", "168", "0", "5", "255", "255", "255", "0",
                                  "999", "168", "0", "1", "0"};
    EXPECT_EQ(Saved(), expected);
}

TEST_F(ParGenDialog, SerialModelsSaveAddressTextsUnchecked)
{
    Open();
    dialog->CB_HardType->setCurrentIndex(1);
    dialog->CB_MBus_Baud->setCurrentIndex(0);
    dialog->CB_MBus_Parity->setCurrentIndex(0);
    dialog->E_IP1->setText("abc");
    dialog->Btn_OK->click();
    EXPECT_TRUE(shown.empty());
    const ParGenTexts saved = Saved();
    EXPECT_EQ(saved[ParGenElement::Hardware_Type], "1");
    EXPECT_EQ(saved[ParGenElement::MBus_Baudrate], "0");
    EXPECT_EQ(saved[ParGenElement::MBus_Parity], "0");
    EXPECT_EQ(saved[ParGenElement::Ethernet_IP1], "abc");
}

TEST_F(ParGenDialog, UnknownHardwareTypeSelectsNoModelAndSavesMinusOne)
{
    Write_ParGen("<Hardware_Type>5</Hardware_Type><MBus_Baudrate>8</MBus_Baudrate><MBus_Parity>x</MBus_Parity>");
    Open();
    EXPECT_EQ(dialog->CB_HardType->currentIndex(), -1);
    EXPECT_EQ(dialog->CB_MBus_Baud->currentIndex(), -1);
    EXPECT_EQ(dialog->CB_MBus_Parity->currentText(), "EVEN");
    EXPECT_FALSE(dialog->GB_Ethernet->isVisible());
    EXPECT_EQ(dialog->height(), 280);
    dialog->Btn_OK->click();
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(Saved()[ParGenElement::Hardware_Type], "-1");
    EXPECT_EQ(Saved()[ParGenElement::MBus_Baudrate], "-1");
}

TEST_F(ParGenDialog, CancelWithoutChangesClosesWithoutAQuestion)
{
    Write_ParGen("<Hardware_Type>0</Hardware_Type>");
    const QByteArray before = Stored_File();
    Open();
    dialog->Btn_Cancel->click();
    EXPECT_TRUE(shown.empty());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_EQ(Stored_File(), before);
}

TEST_F(ParGenDialog, CancelWithChangesAsksFirst)
{
    Open();
    dialog->CB_En_GAT->click();
    EXPECT_TRUE(dialog->Is_Change);

    answer = MessageAnswer::No;
    dialog->Btn_Cancel->click();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, MessageKind::Confirmation);
    EXPECT_EQ(shown[0].text, "Do you want to exit without saving changes?");
    EXPECT_TRUE(dialog->isVisible());

    answer = MessageAnswer::Yes;
    dialog->Btn_Cancel->click();
    EXPECT_EQ(shown.size(), 2u);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_FALSE(QFile::exists(Program_Values().ParGen_Path));
}

TEST_F(ParGenDialog, EditingAnOctetCountsAsAChange)
{
    Open();
    QTest::keyClicks(dialog->E_SM3, "1");
    EXPECT_TRUE(dialog->Is_Change);
    dialog->close();
    EXPECT_TRUE(shown.empty());
    EXPECT_FALSE(QFile::exists(Program_Values().ParGen_Path));

    // Every opening starts without changes.
    Open();
    EXPECT_FALSE(dialog->Is_Change);
    EXPECT_EQ(dialog->E_SM3->text(), "255");
}

TEST_F(ParGenDialog, MalformedFileIsReportedAndTheControlsKeepTheirValues)
{
    Open();
    dialog->E_IP4->setText("77");
    dialog->close();
    Write_ParGen("<Hardware_Type>0</Hardware_Type><unclosed>");
    Open();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, MessageKind::Error);
    EXPECT_TRUE(shown[0].text.contains("ParGen.xml")) << shown[0].text.toStdString();
    EXPECT_EQ(dialog->E_IP4->text(), "77");
    EXPECT_EQ(dialog->CB_HardType->currentIndex(), 2);
}

TEST_F(ParGenDialog, FileThatCannotBeWrittenKeepsTheDialogOpen)
{
    Program_Values().ParGen_Path = workspace.filePath("gone/ParGen.xml");
    Open();
    dialog->Btn_OK->click();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, MessageKind::Error);
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(ParGenDialog, ControlCharacterInAnUncheckedOctetIsRefusedAndTheDialogStaysOpen)
{
    // The serial models' address fields are not checked, so a control character typed there
    // reached the file and made it unreadable.
    Write_ParGen("<Hardware_Type>1</Hardware_Type><Ethernet_IP1>10</Ethernet_IP1>");
    const QByteArray old = Stored_File();
    Open();
    dialog->E_IP1->setText(QStringLiteral("1\x02"));
    dialog->Btn_OK->click();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, MessageKind::Error);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(Stored_File(), old);
}

TEST_F(ParGenDialog, LongTextsThatWereNotTouchedAreSavedAsTheyStood)
{
    const QString longText(40000, QLatin1Char('7'));
    Write_ParGen("<Hardware_Type>0</Hardware_Type><Ethernet_IP1>" + longText.toLatin1()
                 + "</Ethernet_IP1><Ethernet_GAT4>" + longText.toLatin1() + "</Ethernet_GAT4>");
    Open();
    EXPECT_EQ(dialog->E_IP1->text(), longText);
    dialog->Btn_OK->click();
    ASSERT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(Saved()[ParGenElement::Ethernet_IP1], longText);
    EXPECT_EQ(Saved()[ParGenElement::Ethernet_GAT4], longText);
}

}  // namespace
