#include "shell/hardware_choice_dialog.h"

#include "common/program_values.h"
#include "device_config/hardware_list.h"
#include "widgets/accessible_names.h"
#include "widgets/lb_button.h"
#include "widgets/window_look.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>

Hardware_Choice_Dialog::Hardware_Choice_Dialog(QWidget* parent) : QDialog(parent)
{
    FormCreate();
}

void Hardware_Choice_Dialog::FormCreate()
{
    Make_Fixed_Dialog(this);
    L_SW_Code = Make_Label(this, 16, 8, LabelLook::Software_Code);
    L_SW_Desc = Make_Label(this, 16, 42, LabelLook::Bold_Grey);
    Set_Label_Text(L_SW_Code, Program_Values().SW_Code_Text);

    GB_HardType = new QGroupBox(this);
    CB_HardType = new QComboBox(GB_HardType);
    CB_HardType->setEditable(false);
    CB_HardType->setGeometry(16, 21, 259, 22);
    GB_HardType->setGeometry(8, 70, 296, CB_HardType->y() + CB_HardType->height() + 15);

    const int buttonTop = GB_HardType->y() + GB_HardType->height() + 13;
    Btn_OK = Make_Dialog_Button(this, 71, buttonTop, 112, 28);
    Make_Default_Button(Btn_OK);
    Btn_Cancel = Make_Dialog_Button(this, 192, buttonTop, 112, 28);
    connect(Btn_OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);

    setFixedSize(312, GB_HardType->y() + GB_HardType->height() + 54);
    Set_Lang();
}

void Hardware_Choice_Dialog::Set_Lang()
{
    setWindowTitle(Text(124));
    Set_Label_Text(L_SW_Desc, Text(125));
    Btn_OK->setText(Text(126));
    Btn_Cancel->setText(Text(127));
    GB_HardType->setTitle(Text(128));
    Name_Drop_Down(CB_HardType, Text(128));
    Fill_Hardware_List(CB_HardType);
}
