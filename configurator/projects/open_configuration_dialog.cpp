#include "projects/open_configuration_dialog.h"

#include "common/program_values.h"
#include "projects/configuration_folders.h"
#include "widgets/dialog_panels.h"
#include "widgets/lb_button.h"
#include "widgets/window_look.h"

#include <QLabel>
#include <QListWidget>
#include <QShowEvent>

namespace {
constexpr int Opening_Width = 377;
constexpr int Opening_Height = 351;
constexpr int List_Top = 94;
}  // namespace

Open_Configuration_Dialog::Open_Configuration_Dialog(QWidget* parent) : QDialog(parent)
{
    FormCreate();
}

void Open_Configuration_Dialog::FormCreate()
{
    Make_Sizable_Dialog(this);
    const TitlePanel title = Make_Title_Panel(this);
    P_Title = title.P_Title;
    L_SW_Code = title.L_SW_Code;
    L_SW_Desc = title.L_SW_Desc;

    List_Caption = Make_Label(this, 16, 70, LabelLook::Grey);
    Configuration_List = new QListWidget(this);
    List_Caption->setBuddy(Configuration_List);
    connect(Configuration_List, &QListWidget::currentRowChanged, this, &Open_Configuration_Dialog::Configuration_List_Click);

    const ButtonPanel buttons = Make_Button_Panel(this);
    P_Button = buttons.P_Button;
    Btn_OK = buttons.Btn_OK;
    Btn_Cancel = buttons.Btn_Cancel;
    Make_Default_Button(Btn_OK);
    connect(Btn_OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Small enough to shrink, large enough to keep both buttons and a few rows of the list.
    setMinimumSize(2 * Panel_Button_Width + 40, List_Top + 3 * Button_Panel_Height);
    resize(Opening_Width, Opening_Height);
    Place_Controls();
    Set_Lang();
}

void Open_Configuration_Dialog::Set_Lang()
{
    setWindowTitle(Text(33));
    Set_Label_Text(L_SW_Desc, Text(34));
    Set_Label_Text(List_Caption, Text(35));
    // A list's name for screen readers is its own, whatever label points at it.
    Configuration_List->setAccessibleName(List_Caption->text());
    Btn_OK->setText(Text(36));
    Btn_Cancel->setText(Text(37));
}

void Open_Configuration_Dialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    Place_Controls();
}

// The list keeps its margins to the window's edges; the buttons keep to the right end.
void Open_Configuration_Dialog::Place_Controls()
{
    Place_Sizable_Panels(this, {P_Title, L_SW_Code, L_SW_Desc}, {P_Button, Btn_OK, Btn_Cancel}, Configuration_List, List_Top, 8);
}

void Open_Configuration_Dialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A window restored from the task bar is not a new showing.
    if (!event->spontaneous())
        FormShow();
}

void Open_Configuration_Dialog::FormShow()
{
    Load_Existing_Configuration();
    Configuration_List->clear();
    Configuration_List->addItems(SL);

    const ProgramValues& values = Program_Values();
    const int active = Search_Open_Conf(Configuration_Name_Of(values.Projects_Dir, values.Project_Dir));
    if (active >= 0) {
        Configuration_List->setCurrentRow(active);
    } else if (!SL.isEmpty()) {
        Configuration_List->setCurrentRow(0);
    } else {
        // A name chosen at an earlier showing may name a folder that is gone by now.
        Name_Conf.clear();
    }
}

void Open_Configuration_Dialog::Load_Existing_Configuration()
{
    SL = List_Configurations(Program_Values().Projects_Dir);
}

int Open_Configuration_Dialog::Search_Open_Conf(const QString& snc) const
{
    return Find_Configuration(SL, snc);
}

void Open_Configuration_Dialog::Configuration_List_Click(int row)
{
    if (row >= 0)
        Name_Conf = Configuration_List->item(row)->text();
}
