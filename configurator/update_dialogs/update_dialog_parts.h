#pragma once

#include "update_dialogs/update_command.h"

#include <QString>

class LbButton;
class QCheckBox;
class QDialog;
class QLabel;
class QWidget;

// What the serial and the Ethernet update dialogs share: their frame, the operations of step 2
// and the checks before a read-back.

inline constexpr int Update_Dialog_Width = 350;
inline constexpr int Update_Dialog_Height = 233;

// The software code and description at the top, 69 high.
struct Update_Title {
    QWidget* P_Title;
    QLabel* L_SW_Code;
    QLabel* L_SW_Desc;
};
Update_Title Make_Update_Title(QDialog* dialog);

// The bottom panel, 40 high: Cancel closes the dialog; Next and Update are the dialog's to connect.
struct Update_Buttons {
    QWidget* P_Button;
    LbButton* Btn_Cancel;
    LbButton* Btn_Next;
    LbButton* Btn_Update;
};
Update_Buttons Make_Update_Buttons(QDialog* dialog);

// Step 1 of an update shows Cancel and Next; a read-back has the single step with Update alone.
void Show_First_Step_Buttons(const Update_Buttons& buttons, bool readBack);

// The operations of step 2, all ticked when made.
struct Operation_Boxes {
    QLabel* L_Options;
    QCheckBox* CB_Firmware;
    QCheckBox* CB_Read_Firm;
    QCheckBox* CB_Conf;
    QCheckBox* CB_Read_Conf;
};
Operation_Boxes Make_Operation_Boxes(QDialog* dialog);
void Hide_Operation_Boxes(const Operation_Boxes& boxes);
// Step 2: the operations in view, with Update in place of Cancel and Next.
void Show_Second_Step(const Operation_Boxes& boxes, const Update_Buttons& buttons);
Operations Ticked(const Operation_Boxes& boxes);

// Before a read-back: deletes the image a previous read-back left at `imagePath`, then asks before
// the active configuration's parameter file is overwritten. False, after text 118, when the user
// does not want that; the old image stays deleted.
bool Prepare_Read_Back(const QString& imagePath);
