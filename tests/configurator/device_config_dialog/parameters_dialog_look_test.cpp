// The parameters dialog's look and handling: its groups, their folding, its captions and hints,
// where it opens, the dot between octets.
#include "parameters_dialog_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QScreen>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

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
