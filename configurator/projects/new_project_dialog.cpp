/*
 * Asks for a name and turns it into a new active configuration. The constructor builds the
 * controls once through FormCreate, and each fresh showing empties the name box. Return in the box
 * and the OK button both end in Btn_OKClick, which leaves the checks and the folder work to
 * Create_Configuration. Only its Created result changes the shared program values, calls Set_Files
 * and closes the dialog.
 */
#include "projects/new_project_dialog.h"

#include "common/program_values.h"
#include "projects/configuration_folders.h"
#include "widgets/dialog_panels.h"
#include "widgets/lb_button.h"
#include "widgets/message_box.h"
#include "widgets/window_look.h"

#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>

namespace {
constexpr int Client_Width = 331;
constexpr int Client_Height = 162;
}  // namespace

New_Project_Dialog::New_Project_Dialog(std::function<void()> setFiles, QWidget* parent)
    : QDialog(parent), Set_Files(std::move(setFiles))
{
    FormCreate();
}

void New_Project_Dialog::FormCreate()
{
    Make_Fixed_Dialog(this);
    const TitlePanel title = Make_Title_Panel(this);
    P_Title = title.P_Title;
    L_SW_Code = title.L_SW_Code;
    L_SW_Desc = title.L_SW_Desc;

    Name_Caption = Make_Label(this, 16, 70, LabelLook::Grey);
    E_New_Proj = new QLineEdit(this);
    E_New_Proj->setGeometry(16, 94, 297, 21);
    Name_Caption->setBuddy(E_New_Proj);
    connect(E_New_Proj, &QLineEdit::returnPressed, this, &New_Project_Dialog::E_New_ProjKeyPress);

    const ButtonPanel buttons = Make_Button_Panel(this);
    P_Button = buttons.P_Button;
    Btn_OK = buttons.Btn_OK;
    Btn_Cancel = buttons.Btn_Cancel;
    connect(Btn_OK, &QPushButton::clicked, this, &New_Project_Dialog::Btn_OKClick);
    Place_Fixed_Panels(this, title, buttons, 85, 203, QSize(Client_Width, Client_Height));
    // Comes last because it writes to the labels and buttons made above.
    Set_Lang();
}

void New_Project_Dialog::Set_Lang()
{
    setWindowTitle(Text(25));
    Set_Label_Text(L_SW_Desc, Text(26));
    Set_Label_Text(Name_Caption, Text(27));
    Btn_OK->setText(Text(28));
    Btn_Cancel->setText(Text(29));
}

void New_Project_Dialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A window restored from the task bar is not a new showing.
    if (!event->spontaneous())
        FormShow();
}

void New_Project_Dialog::FormShow()
{
    // The dialog object outlives a showing, so the name typed last time would still be here.
    E_New_Proj->clear();
    E_New_Proj->setFocus();
}

void New_Project_Dialog::E_New_ProjKeyPress()
{
    Btn_OKClick();
}

void New_Project_Dialog::Btn_OKClick()
{
    ProgramValues& values = Program_Values();
    const QString name = E_New_Proj->text();
    // The name goes in as typed, without trimming. Each refusal returns before the program values
    // are touched, so the previous configuration stays active.
    switch (Create_Configuration(values.Projects_Dir, name)) {
    case NewConfiguration::Empty_Name:
        Show_Message(MessageKind::Error, Text(32));
        return;
    case NewConfiguration::Already_Exists:
        Show_Message(MessageKind::Error, Text(31));
        return;
    case NewConfiguration::Not_Valid:
        Show_Message(MessageKind::Error, Text(30));
        return;
    case NewConfiguration::Created:
        // Name and folder must both be set before Set_Files runs, since it names the files of the
        // active configuration.
        values.Project_Name = name;
        values.Project_Dir = Join_Path(values.Projects_Dir, name);
        Set_Files();
        accept();
        return;
    }
}
