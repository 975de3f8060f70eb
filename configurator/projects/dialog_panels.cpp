/*
 * Builds the title strip and the button strip as children of the calling dialog, so that the
 * dialog only has to place them and fill in its own texts.
 */
#include "projects/dialog_panels.h"

#include "shell/lb_button.h"
#include "shell/program_values.h"
#include "shell/window_look.h"

#include <QLabel>
#include <QWidget>

TitlePanel Make_Title_Panel(QWidget* dialog)
{
    TitlePanel title;
    title.P_Title = new QWidget(dialog);
    title.L_SW_Code = Make_Label(title.P_Title, 16, 8, LabelLook::Software_Code);
    title.L_SW_Desc = Make_Label(title.P_Title, 16, 42, LabelLook::Bold_Grey);
    Set_Label_Text(title.L_SW_Code, UComon().SW_Code_Text);
    return title;
}

ButtonPanel Make_Button_Panel(QWidget* dialog)
{
    ButtonPanel buttons;
    buttons.P_Button = new QWidget(dialog);
    // Both buttons start at x 0, so the dialog must move them apart.
    buttons.Btn_OK = Make_Dialog_Button(buttons.P_Button, 0, 6, Panel_Button_Width, 28);
    buttons.Btn_Cancel = Make_Dialog_Button(buttons.P_Button, 0, 6, Panel_Button_Width, 28);
    return buttons;
}
