/*
 * Offers the shared pieces of the update dialogs as free functions over plain structs. The Make
 * functions create widgets as children of the dialog and return structs of pointers to them; the
 * caller keeps these and passes them to the functions that switch steps or read the ticks. A
 * dialog shows its first step by hiding the boxes and calling Show_First_Step_Buttons, and its
 * second by Show_Second_Step. Prepare_Read_Back stands apart and works on files and messages.
 */
#include "update_dialogs/update_dialog_parts.h"

#include "shell/lb_button.h"
#include "shell/message_box.h"
#include "shell/program_values.h"
#include "shell/window_look.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QThread>
#include <array>

namespace {
constexpr int Button_Top = 6;
constexpr int Button_Width = 110;
constexpr int Button_Height = 28;

// Hiding and showing both go through this list, so a control added to the step belongs here as
// well.
std::array<QWidget*, 5> Option_Widgets(const Operation_Boxes& boxes)
{
    return {boxes.L_Options, boxes.CB_Firmware, boxes.CB_Read_Firm, boxes.CB_Conf, boxes.CB_Read_Conf};
}
}  // namespace

// The struct only points to the widgets; Qt's parent relation owns them, so it may be copied
// freely but must not be used after the dialog is gone.
Update_Title Make_Update_Title(QDialog* dialog)
{
    Update_Title title;
    title.P_Title = new QWidget(dialog);
    title.P_Title->setGeometry(0, 0, Update_Dialog_Width, 69);
    title.L_SW_Code = Make_Label(title.P_Title, 16, 8, LabelLook::Software_Code);
    title.L_SW_Desc = Make_Label(title.P_Title, 16, 42, LabelLook::Bold_Grey);
    Set_Label_Text(title.L_SW_Code, UComon().SW_Code_Text);
    return title;
}

Update_Buttons Make_Update_Buttons(QDialog* dialog)
{
    Update_Buttons buttons;
    buttons.P_Button = new QWidget(dialog);
    buttons.P_Button->setGeometry(0, Update_Dialog_Height - 40, Update_Dialog_Width, 40);
    // Laid out from the right edge: Next starts at 350 - 16 - 110 = 224 and Cancel at 224 - 8 -
    // 110 = 106. Update starts at 16 and is 318 wide, over the place of both, so it must not be
    // visible together with them.
    const int nextLeft = Update_Dialog_Width - 16 - Button_Width;
    buttons.Btn_Next = Make_Dialog_Button(buttons.P_Button, nextLeft, Button_Top, Button_Width, Button_Height);
    buttons.Btn_Cancel = Make_Dialog_Button(buttons.P_Button, nextLeft - 8 - Button_Width, Button_Top, Button_Width, Button_Height);
    buttons.Btn_Update = Make_Dialog_Button(buttons.P_Button, 16, Button_Top, Update_Dialog_Width - 32, Button_Height);
    QObject::connect(buttons.Btn_Cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return buttons;
}

// Cancel and Next are shown exactly when Update is hidden, because they share the same space.
void Show_First_Step_Buttons(const Update_Buttons& buttons, bool readBack)
{
    buttons.Btn_Cancel->setVisible(!readBack);
    buttons.Btn_Next->setVisible(!readBack);
    buttons.Btn_Update->setVisible(readBack);
}

Operation_Boxes Make_Operation_Boxes(QDialog* dialog)
{
    Operation_Boxes boxes;
    boxes.L_Options = Make_Label(dialog, 16, 75, LabelLook::Bold_Grey);
    // Each entry points to the struct's member that receives the new box, so one loop can make all
    // four. They stand 23 apart, from 96 down to 165.
    const struct {
        QCheckBox** box;
        int left, top;
    } places[] = {{&boxes.CB_Firmware, 36, 96}, {&boxes.CB_Read_Firm, 56, 119}, {&boxes.CB_Conf, 36, 142}, {&boxes.CB_Read_Conf, 56, 165}};
    for (const auto& place : places) {
        *place.box = new QCheckBox(dialog);
        (*place.box)->move(place.left, place.top);
        (*place.box)->setChecked(true);
    }
    return boxes;
}

void Hide_Operation_Boxes(const Operation_Boxes& boxes)
{
    for (QWidget* widget : Option_Widgets(boxes))
        widget->hide();
}

void Show_Second_Step(const Operation_Boxes& boxes, const Update_Buttons& buttons)
{
    for (QWidget* widget : Option_Widgets(boxes)) {
        // The boxes were made without captions, so their size can only be taken now, from the text
        // the dialog has given them since.
        widget->adjustSize();
        widget->show();
    }
    buttons.Btn_Cancel->hide();
    buttons.Btn_Next->hide();
    buttons.Btn_Update->show();
}

Operations Ticked(const Operation_Boxes& boxes)
{
    // The values are matched to the members of Operations by position alone; keep the order the
    // same as there.
    return {boxes.CB_Firmware->isChecked(), boxes.CB_Read_Firm->isChecked(), boxes.CB_Conf->isChecked(),
            boxes.CB_Read_Conf->isChecked()};
}

bool Prepare_Read_Back(const QString& imagePath)
{
    if (QFile::exists(imagePath)) {
        // Deleted before the question, so a refusal below does not bring the old image back.
        QFile::remove(imagePath);
        // The window catches up before the question or the updater's wait.
        for (int pause = 0; pause < 2; ++pause) {
            QThread::msleep(100);
            QApplication::processEvents();
        }
    }
    // The question comes only when a parameter file exists; otherwise the read-back goes on
    // unasked. Closing the question without a Yes counts as a refusal.
    if (QFile::exists(UComon().ParGen_Path) && Show_Message(MessageKind::Confirmation, Text(117)) != MessageAnswer::Yes) {
        Show_Message(MessageKind::Information, Text(118));
        return false;
    }
    return true;
}
