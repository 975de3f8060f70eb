#include "common/program_values.h"
#include "device_config/par_gen_file.h"
#include "device_config/parameters_dialog.h"
#include "localisation/language.h"
#include "widgets/lb_button.h"
#include "widgets/message_box.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <gtest/gtest.h>
#include <memory>

namespace {

struct ShownMessage {
    MessageKind kind;
    QString text;
};

class ParGenDialog : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(workspace.isValid());
        ProgramValues& values = Program_Values();
        Load_Default_Texts(values);
        values.SW_Code_Text = "QX20418";
        values.Project_Dir = workspace.path();
        values.ParGen_Path = workspace.filePath("ParGen.xml");
        Set_Message_Handler([this](MessageKind kind, const QString& text) {
            shown.push_back({kind, text});
            return answer;
        });
        dialog = std::make_unique<Parameters_Dialog>();
    }
    void TearDown() override { Set_Message_Handler({}); }

    void Write_ParGen(const QByteArray& elements) const
    {
        QFile file(Program_Values().ParGen_Path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<GeneralParameter>" + elements + "</GeneralParameter>");
    }
    QByteArray Stored_File() const
    {
        QFile file(Program_Values().ParGen_Path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The texts of the saved file, element by element.
    ParGenTexts Saved() const
    {
        const LoadedParGen loaded = Load_ParGen(Program_Values().ParGen_Path);
        EXPECT_EQ(loaded.state, ParGenState::Loaded);
        ParGenTexts texts;
        for (int i = 0; i < ParGenElement::Count; ++i)
            texts[i] = loaded.texts[i].value_or("<missing>");
        return texts;
    }
    QStringList Shown_Texts() const
    {
        QStringList texts;
        for (const ShownMessage& message : shown)
            texts.append(message.text);
        return texts;
    }
    void Open() { dialog->show(); }
    void Type(QLineEdit* edit, const QString& text)
    {
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    QTemporaryDir workspace;
    std::unique_ptr<Parameters_Dialog> dialog;
    std::vector<ShownMessage> shown;
    MessageAnswer answer = MessageAnswer::Ok;
};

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

TEST_F(ParGenDialog, EthernetGroupIsShownOnlyForTheEthernetModel)
{
    Open();
    EXPECT_TRUE(dialog->GB_Ethernet->isVisible());
    EXPECT_EQ(dialog->size(), QSize(312, 476));
    EXPECT_EQ(dialog->GB_HardType->geometry(), QRect(8, 70, 296, 58));
    EXPECT_EQ(dialog->GB_MBus->geometry(), QRect(8, 134, 296, 92));
    EXPECT_EQ(dialog->GB_Ethernet->geometry(), QRect(8, 232, 296, 190));
    EXPECT_EQ(dialog->Btn_OK->geometry(), QRect(71, 435, 112, 28));
    EXPECT_EQ(dialog->Btn_Cancel->geometry(), QRect(192, 435, 112, 28));

    dialog->CB_HardType->setCurrentIndex(0);
    EXPECT_TRUE(dialog->Is_Change);
    EXPECT_FALSE(dialog->GB_Ethernet->isVisible());
    EXPECT_EQ(dialog->size(), QSize(312, 280));
    EXPECT_EQ(dialog->Btn_OK->y(), 239);

    dialog->CB_HardType->setCurrentIndex(1);
    EXPECT_EQ(dialog->size(), QSize(312, 280));
    dialog->CB_HardType->setCurrentIndex(2);
    EXPECT_TRUE(dialog->GB_Ethernet->isVisible());
    EXPECT_EQ(dialog->size(), QSize(312, 476));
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

TEST_F(ParGenDialog, FoldedGroupsStayFoldedAcrossOpenings)
{
    Open();
    dialog->Btn_MBus_Collapse->click();
    EXPECT_FALSE(dialog->GB_MBus_Visible);
    EXPECT_EQ(dialog->GB_MBus->height(), 26);
    EXPECT_FALSE(dialog->L_MBus_Baud->isVisible());
    EXPECT_FALSE(dialog->CB_MBus_Baud->isVisible());
    EXPECT_FALSE(dialog->Btn_MBus_Collapse->isVisible());
    EXPECT_TRUE(dialog->Btn_MBus_Expande->isVisible());
    EXPECT_EQ(dialog->GB_Ethernet->y(), 134 + 26 + 6);
    EXPECT_EQ(dialog->height(), 476 - 92 + 26);

    dialog->Btn_Cancel->click();
    Open();
    EXPECT_EQ(dialog->GB_MBus->height(), 26);
    EXPECT_EQ(dialog->height(), 476 - 92 + 26);

    dialog->Btn_Ethernet_Collapse->click();
    dialog->Btn_HardType_Collapse->click();
    EXPECT_FALSE(dialog->CB_HardType->isVisible());
    EXPECT_FALSE(dialog->L_IP_Add->isVisible());
    EXPECT_EQ(dialog->height(), 70 + 26 + 6 + 26 + 6 + 26 + 54);

    for (LbButton* expand : {dialog->Btn_HardType_Expande, dialog->Btn_MBus_Expande, dialog->Btn_Ethernet_Expande})
        expand->click();
    EXPECT_TRUE(dialog->CB_HardType->isVisible());
    EXPECT_TRUE(dialog->CB_MBus_Baud->isVisible());
    EXPECT_TRUE(dialog->Btn_MBus_Collapse->isVisible());
    EXPECT_FALSE(dialog->Btn_MBus_Expande->isVisible());
    EXPECT_EQ(dialog->size(), QSize(312, 476));
}

TEST_F(ParGenDialog, DotMovesToTheNextOctet)
{
    Open();
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    dialog->E_IP1->setFocus();
    QTest::keyClick(dialog->E_IP1, '.');
    EXPECT_TRUE(dialog->E_IP2->hasFocus());
    EXPECT_EQ(dialog->E_IP1->text(), "192");

    // Through to the gateway whether it is used or not.
    for (bool used : {false, true}) {
        dialog->CB_En_GAT->setChecked(used);
        dialog->E_SM4->setFocus();
        QTest::keyClick(dialog->E_SM4, '.');
        EXPECT_TRUE(dialog->E_GAT1->hasFocus()) << used;
        EXPECT_EQ(dialog->E_SM4->text(), "0");
    }

    dialog->E_GAT4->setFocus();
    QTest::keyClick(dialog->E_GAT4, '.');
    EXPECT_TRUE(dialog->E_GAT4->hasFocus());
    EXPECT_EQ(dialog->E_GAT4->text(), "1");

    // Other keys reach the edit.
    QTest::keyClick(dialog->E_GAT4, '7');
    EXPECT_EQ(dialog->E_GAT4->text(), "17");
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

TEST_F(ParGenDialog, WindowAboveTheScreenIsMovedDownOnActivation)
{
    Open();
    dialog->move(40, -200);
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    EXPECT_GE(dialog->frameGeometry().top(), dialog->screen()->geometry().top());
    EXPECT_EQ(dialog->x(), 40);
}

TEST_F(ParGenDialog, CaptionsComeFromTheTextTable)
{
    EXPECT_EQ(dialog->windowTitle(), "Set Communication");
    EXPECT_EQ(dialog->L_SW_Code->text(), "QX20418");
    EXPECT_EQ(dialog->L_SW_Desc->text(), "Set Communication Setting");
    EXPECT_EQ(dialog->GB_HardType->title(), " Hardware Type ");
    EXPECT_EQ(dialog->GB_MBus->title(), " M-Bus ");
    EXPECT_EQ(dialog->GB_Ethernet->title(), " Ethernet ");
    EXPECT_EQ(dialog->L_MBus_Baud->text(), "Baudrate");
    EXPECT_EQ(dialog->L_MBus_Parity->text(), "Parity");
    EXPECT_EQ(dialog->L_IP_Add->text(), "IP ADDRESS");
    EXPECT_EQ(dialog->L_SM_Add->text(), "SUBNET Mask");
    EXPECT_EQ(dialog->CB_En_GAT->text(), "GATEWAY");
    EXPECT_EQ(dialog->Btn_MBus_Collapse->toolTip(), "Collapse");
    EXPECT_EQ(dialog->Btn_MBus_Expande->toolTip(), "Expand");
    EXPECT_EQ(dialog->Btn_OK->text(), "OK");
    EXPECT_EQ(dialog->Btn_Cancel->text(), "Cancel");

    Program_Values().Texts[94] = "Modello";
    dialog->CB_HardType->setCurrentIndex(2);
    dialog->Set_Lang();
    EXPECT_EQ(dialog->GB_HardType->title(), "Modello");
    EXPECT_EQ(dialog->CB_HardType->count(), 3);
    EXPECT_EQ(dialog->CB_HardType->itemText(1), "RP-M-XL");
    EXPECT_EQ(dialog->CB_HardType->currentIndex(), 0);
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

// Every opening is centred for the height that this opening gives the window, also after an
// opening of another height.
TEST_F(ParGenDialog, OpensCentredOnTheScreenForItsCurrentHeight)
{
    for (const QByteArray type : {"0", "2", "1"}) {
        Write_ParGen("<Hardware_Type>" + type + "</Hardware_Type>");
        Open();
        const QRect screen = dialog->screen()->availableGeometry();
        const QRect frame = dialog->frameGeometry();
        EXPECT_EQ(dialog->height(), type == "2" ? 476 : 280);
        EXPECT_NEAR(frame.center().x(), screen.center().x(), 1) << type.toStdString();
        EXPECT_NEAR(frame.center().y(), screen.center().y(), 1) << type.toStdString();
        dialog->Btn_Cancel->click();
    }
}

QRgb Pixel(QWidget* button, int x, int y)
{
    return button->grab().toImage().pixel(x, y);
}

TEST_F(ParGenDialog, FoldButtonsAreHighlightedUnderThePointerAndOrangeWhilePressed)
{
    Open();
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    for (LbButton* button : {dialog->Btn_HardType_Collapse, dialog->Btn_MBus_Collapse, dialog->Btn_Ethernet_Collapse}) {
        QTest::mouseMove(button);
        ASSERT_TRUE(QTest::qWaitFor([button] { return button->underMouse(); }));
        EXPECT_EQ(QColor(Pixel(button, 0, button->height() / 2)), QColor(0xC0, 0xC0, 0xC0));
        button->setDown(true);
        EXPECT_EQ(QColor(Pixel(button, 1, 1)), QColor(0xFF, 0x80, 0x00));
        button->setDown(false);
    }
}

TEST_F(ParGenDialog, HintsThatLookLikeMarkupShowAsTyped)
{
    Program_Values().Texts[102] = "<b>Fold</b>";
    dialog->Set_Lang();
    QTextDocument shown;
    shown.setHtml(dialog->Btn_MBus_Collapse->toolTip());
    EXPECT_EQ(shown.toPlainText(), "<b>Fold</b>");
    EXPECT_EQ(dialog->Btn_MBus_Expande->toolTip(), "Expand");
}

}  // namespace
