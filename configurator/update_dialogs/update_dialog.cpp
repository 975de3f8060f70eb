/*
 * Holds what the update dialogs share: the title, the operation boxes, the button panel and the
 * switching between two steps. Opening the dialog runs the derived FormShow, which can call
 * Show_First_Step; Show_Second_Step then swaps the derived class's controls for the operation
 * boxes. On_Execute ties the derived class's work to the Update button and guards it with
 * Executing. The free functions at the end serve that work by pairing boxes, reporting unfit paths
 * and clearing the way for a read-back.
 */
#include "update_dialogs/update_dialog.h"

#include "common/program_values.h"
#include "common/visible_text.h"
#include "widgets/dialog_panels.h"
#include "widgets/lb_button.h"
#include "widgets/message_box.h"
#include "widgets/window_look.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QShowEvent>
#include <QThread>
#include <utility>

namespace {
constexpr QSize Dialog_Size(350, 233);
}  // namespace

Update_Dialog::Update_Dialog(QWidget* parent) : QDialog(parent)
{
    Make_Fixed_Dialog(this);
    const TitlePanel title = Make_Title_Panel(this);
    P_Title = title.P_Title;
    L_SW_Code = title.L_SW_Code;
    L_SW_Desc = title.L_SW_Desc;

    L_Options = Make_Label(this, 16, 75, LabelLook::Bold_Grey);
    // Each entry holds the address of a member pointer, so the loop below fills the members
    // themselves. The read-back boxes sit 20 pixels further right, under their write boxes.
    const struct {
        QCheckBox** box;
        int left, top;
    } places[] = {{&CB_Firmware, 36, 96}, {&CB_Read_Firm, 56, 119}, {&CB_Conf, 36, 142}, {&CB_Read_Conf, 56, 165}};
    for (const auto& place : places) {
        *place.box = new QCheckBox(this);
        (*place.box)->move(place.left, place.top);
        (*place.box)->setChecked(true);
    }

    // Next takes the OK place; Update spans the panel in the read-back's single step.
    const ButtonPanel buttons = Make_Button_Panel(this);
    P_Button = buttons.P_Button;
    Btn_Next = buttons.Btn_OK;
    Btn_Cancel = buttons.Btn_Cancel;
    const int nextLeft = Dialog_Size.width() - 16 - Panel_Button_Width;
    Place_Fixed_Panels(this, title, buttons, nextLeft, nextLeft - 8 - Panel_Button_Width, Dialog_Size);
    // 350 - 32 gives a width of 318, which leaves 16 pixels free on both sides. It overlaps Next
    // and Cancel, so the steps show either it or them.
    Btn_Update = Make_Dialog_Button(P_Button, 16, 6, Dialog_Size.width() - 32, 28);
}

void Update_Dialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, as when a minimised window is restored;
    // running FormShow then would throw the user back to the first step.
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
    // A read-back has no operations to choose, so its first step already offers Update in place of
    // Next and Cancel.
    Btn_Cancel->setVisible(!Read_Back());
    Btn_Next->setVisible(!Read_Back());
    Btn_Update->setVisible(Read_Back());
    Make_Default_Button(Read_Back() ? Btn_Update : Btn_Next);
}

void Update_Dialog::Show_Second_Step(const QList<QWidget*>& controls)
{
    for (QWidget* widget : controls)
        widget->hide();
    for (QWidget* widget : Operation_Controls()) {
        // The boxes are fitted to the texts they hold now, since those are set after construction
        // and can change with the language.
        widget->adjustSize();
        widget->show();
    }
    Btn_Cancel->hide();
    Btn_Next->hide();
    Btn_Update->show();
    Make_Default_Button(Btn_Update);
}

void Update_Dialog::On_Execute(std::function<void()> execute)
{
    connect(Btn_Update, &QPushButton::clicked, this, [this, execute = std::move(execute)] {
        // The work may process events while it runs, as Prepare_Read_Back does, so a second click
        // can arrive before the first has returned; it is dropped.
        if (Executing)
            return;
        Executing = true;
        execute();
        Executing = false;
    });
}

Operations Update_Dialog::Ticked() const
{
    return {CB_Firmware->isChecked(), CB_Read_Firm->isChecked(), CB_Conf->isChecked(), CB_Read_Conf->isChecked()};
}

void Follow_Write_Box(QCheckBox* write, QCheckBox* readBack)
{
    readBack->setEnabled(false);
    // The state is copied once by hand because toggled fires on changes alone and would not carry
    // over the present one.
    readBack->setChecked(write->isChecked());
    QObject::connect(write, &QCheckBox::toggled, readBack, &QCheckBox::setChecked);
}

bool Command_Fits(const Updater_Command& command)
{
    const auto reason = [&] {
        switch (command.Fault) {
        case Word_Fault::Double_Quote: return Text(146);
        case Word_Fault::Nul_Character: return Text(147);
        case Word_Fault::Empty: return Text(148);
        case Word_Fault::None: break;
        }
        // Reached for None alone, which the Fits check below has returned on before the reason is
        // asked for.
        return QString();
    };
    if (command.Fits())
        return true;
    Show_Message(MessageKind::Error, Text(145) + QLatin1Char('\n') + Visible_Text(command.Unfit_Path)
                                         + QLatin1Char('\n') + reason());
    return false;
}

bool Prepare_Read_Back(const QString& imagePath)
{
    if (QFile::exists(imagePath)) {
        // The old image goes before the question is put, so answering no does not bring it back.
        QFile::remove(imagePath);
        // The window catches up before the question or the updater's wait.
        for (int pause = 0; pause < 2; ++pause) {
            // Two rounds of 100 ms hold the caller for about 200 ms, with events handled after
            // each.
            QThread::msleep(100);
            QApplication::processEvents();
        }
    }
    // The question comes up just when a file exists at ParGen_Path, and any answer other than Yes,
    // a closed box included, stops the read-back.
    if (QFile::exists(Program_Values().ParGen_Path) && Show_Message(MessageKind::Confirmation, Text(117)) != MessageAnswer::Yes) {
        Show_Message(MessageKind::Information, Text(118));
        return false;
    }
    return true;
}
