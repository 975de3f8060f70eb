#include "update_dialogs/update_dialog.h"

#include "shell/lb_button.h"
#include "shell/message_box.h"
#include "shell/program_values.h"
#include "shell/window_look.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QShowEvent>
#include <QThread>

namespace {
constexpr int Dialog_Width = 350;
constexpr int Dialog_Height = 233;
constexpr int Button_Top = 6;
constexpr int Button_Width = 110;
constexpr int Button_Height = 28;
}  // namespace

Update_Dialog::Update_Dialog(QWidget* parent) : QDialog(parent)
{
    Make_Fixed_Dialog(this);
    P_Title = new QWidget(this);
    P_Title->setGeometry(0, 0, Dialog_Width, 69);
    L_SW_Code = Make_Label(P_Title, 16, 8, LabelLook::Software_Code);
    L_SW_Desc = Make_Label(P_Title, 16, 42, LabelLook::Bold_Grey);
    Set_Label_Text(L_SW_Code, UComon().SW_Code_Text);

    L_Options = Make_Label(this, 16, 75, LabelLook::Bold_Grey);
    const struct {
        QCheckBox** box;
        int left, top;
    } places[] = {{&CB_Firmware, 36, 96}, {&CB_Read_Firm, 56, 119}, {&CB_Conf, 36, 142}, {&CB_Read_Conf, 56, 165}};
    for (const auto& place : places) {
        *place.box = new QCheckBox(this);
        (*place.box)->move(place.left, place.top);
        (*place.box)->setChecked(true);
    }

    P_Button = new QWidget(this);
    P_Button->setGeometry(0, Dialog_Height - 40, Dialog_Width, 40);
    const int nextLeft = Dialog_Width - 16 - Button_Width;
    Btn_Next = Make_Dialog_Button(P_Button, nextLeft, Button_Top, Button_Width, Button_Height);
    Btn_Cancel = Make_Dialog_Button(P_Button, nextLeft - 8 - Button_Width, Button_Top, Button_Width, Button_Height);
    Btn_Update = Make_Dialog_Button(P_Button, 16, Button_Top, Dialog_Width - 32, Button_Height);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);

    setFixedSize(Dialog_Width, Dialog_Height);
}

void Update_Dialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

QList<QWidget*> Update_Dialog::Operation_Controls() const
{
    return {L_Options, CB_Firmware, CB_Read_Firm, CB_Conf, CB_Read_Conf};
}

void Update_Dialog::Show_First_Step(const QList<QWidget*>& controls)
{
    for (QWidget* widget : controls)
        widget->show();
    for (QWidget* widget : Operation_Controls())
        widget->hide();
    Btn_Cancel->setVisible(!Read_Back());
    Btn_Next->setVisible(!Read_Back());
    Btn_Update->setVisible(Read_Back());
}

void Update_Dialog::Show_Second_Step(const QList<QWidget*>& controls)
{
    for (QWidget* widget : controls)
        widget->hide();
    for (QWidget* widget : Operation_Controls()) {
        widget->adjustSize();
        widget->show();
    }
    Btn_Cancel->hide();
    Btn_Next->hide();
    Btn_Update->show();
}

Operations Update_Dialog::Ticked() const
{
    return {CB_Firmware->isChecked(), CB_Read_Firm->isChecked(), CB_Conf->isChecked(), CB_Read_Conf->isChecked()};
}

bool Prepare_Read_Back(const QString& imagePath)
{
    if (QFile::exists(imagePath)) {
        QFile::remove(imagePath);
        // The window catches up before the question or the updater's wait.
        for (int pause = 0; pause < 2; ++pause) {
            QThread::msleep(100);
            QApplication::processEvents();
        }
    }
    if (QFile::exists(UComon().ParGen_Path) && Show_Message(MessageKind::Confirmation, Text(117)) != MessageAnswer::Yes) {
        Show_Message(MessageKind::Information, Text(118));
        return false;
    }
    return true;
}
