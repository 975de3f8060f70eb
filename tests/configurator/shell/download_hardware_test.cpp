/*
 * Checks the hardware choice dialog by itself, without the main window: its fixed layout, its
 * captions, its three rows and what a change of language does to them. The dialog takes its texts
 * from the shared Program_Values(), so each test loads the default texts before it builds a
 * dialog, and a text changed later shows only after Set_Lang().
 */
#include "common/program_values.h"
#include "localisation/language.h"
#include "shell/hardware_choice_dialog.h"
#include "widgets/lb_button.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

TEST(DownloadHardware, LayoutAndCaptions)
{
    Load_Default_Texts(Program_Values());
    // Set before the dialog is built, because the label is expected to show it with no further
    // call.
    Program_Values().SW_Code_Text = "QX20418";
    Hardware_Choice_Dialog dialog;
    EXPECT_EQ(dialog.size(), QSize(312, 182));
    EXPECT_EQ(dialog.GB_HardType->geometry(), QRect(8, 70, 296, 58));
    EXPECT_EQ(dialog.CB_HardType->geometry(), QRect(16, 21, 259, 22));
    EXPECT_FALSE(dialog.CB_HardType->isEditable());
    EXPECT_EQ(dialog.Btn_OK->geometry(), QRect(71, 141, 112, 28));
    EXPECT_EQ(dialog.Btn_Cancel->geometry(), QRect(192, 141, 112, 28));
    EXPECT_EQ(dialog.windowTitle(), "Download Select Hardware ");
    EXPECT_EQ(dialog.L_SW_Code->text(), "QX20418");
    EXPECT_EQ(dialog.L_SW_Desc->text(), "Download Select Hardware ");
    EXPECT_EQ(dialog.GB_HardType->title(), " Hardware Type ");
    EXPECT_EQ(dialog.Btn_OK->text(), "OK");
    EXPECT_EQ(dialog.Btn_Cancel->text(), "Cancel");
    ASSERT_EQ(dialog.CB_HardType->count(), 3);
    // The order of the rows matters: the main window's download step picks its dialog by row.
    EXPECT_EQ(dialog.CB_HardType->itemText(0), "RP-M");
    EXPECT_EQ(dialog.CB_HardType->itemText(1), "RP-M-XL");
    EXPECT_EQ(dialog.CB_HardType->itemText(2), "RP-ETH");
    EXPECT_EQ(dialog.CB_HardType->currentIndex(), 0);
}

TEST(DownloadHardware, ChangeOfLanguageSelectsTheFirstRowAgain)
{
    Load_Default_Texts(Program_Values());
    Hardware_Choice_Dialog dialog;
    // Row 0 is already current in a new dialog, so only another row can show that Set_Lang()
    // resets the choice.
    dialog.CB_HardType->setCurrentIndex(2);
    Program_Values().Texts[128] = " Modello ";
    dialog.Set_Lang();
    EXPECT_EQ(dialog.GB_HardType->title(), " Modello ");
    // Still three: filling the list again must not add to the old rows.
    EXPECT_EQ(dialog.CB_HardType->count(), 3);
    EXPECT_EQ(dialog.CB_HardType->currentIndex(), 0);
}

}  // namespace
