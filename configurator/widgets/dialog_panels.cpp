#include "widgets/dialog_panels.h"

#include "common/program_values.h"
#include "widgets/lb_button.h"
#include "widgets/window_look.h"

#include <QDialog>
#include <QLabel>
#include <QWidget>

TitlePanel Make_Title_Panel(QWidget* dialog)
{
    TitlePanel title;
    title.P_Title = new QWidget(dialog);
    title.L_SW_Code = Make_Label(title.P_Title, 16, 8, LabelLook::Software_Code);
    title.L_SW_Desc = Make_Label(title.P_Title, 16, 42, LabelLook::Bold_Grey);
    Set_Label_Text(title.L_SW_Code, Program_Values().SW_Code_Text);
    return title;
}

ButtonPanel Make_Button_Panel(QWidget* dialog)
{
    ButtonPanel buttons;
    buttons.P_Button = new QWidget(dialog);
    buttons.Btn_OK = Make_Dialog_Button(buttons.P_Button, 0, 6, Panel_Button_Width, 28);
    buttons.Btn_Cancel = Make_Dialog_Button(buttons.P_Button, 0, 6, Panel_Button_Width, 28);
    return buttons;
}

void Place_Fixed_Panels(QDialog* dialog, const TitlePanel& title, const ButtonPanel& buttons, int okLeft,
                        int cancelLeft, QSize client)
{
    title.P_Title->setGeometry(0, 0, client.width(), Title_Panel_Height);
    buttons.P_Button->setGeometry(0, client.height() - Button_Panel_Height, client.width(), Button_Panel_Height);
    buttons.Btn_OK->move(okLeft, 6);
    buttons.Btn_Cancel->move(cancelLeft, 6);
    QObject::connect(buttons.Btn_Cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    dialog->setFixedSize(client);
}

void Make_Sizable_Dialog(QDialog* dialog)
{
    Apply_Window_Look(dialog);
    dialog->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                           | Qt::WindowMaximizeButtonHint);
}

void Place_Sizable_Panels(QDialog* dialog, const TitlePanel& title, const ButtonPanel& buttons, QWidget* content,
                          int contentTop, int okGap)
{
    constexpr int Side_Margin = 16;
    const int w = dialog->width();
    const int h = dialog->height();
    title.P_Title->setGeometry(0, 0, w, Title_Panel_Height);
    content->setGeometry(Side_Margin, contentTop, w - 2 * Side_Margin, h - contentTop - Button_Panel_Height - 6);
    buttons.P_Button->setGeometry(0, h - Button_Panel_Height, w, Button_Panel_Height);
    buttons.Btn_Cancel->move(w - Side_Margin - Panel_Button_Width, 6);
    buttons.Btn_OK->move(buttons.Btn_Cancel->x() - okGap - Panel_Button_Width, 6);
}
