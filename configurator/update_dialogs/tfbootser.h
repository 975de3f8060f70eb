#pragma once

#include "update_dialogs/update_dialog_parts.h"

#include <QDialog>

class QComboBox;

// Updates a device of a serial model through serupdate, or reads its configuration back: the
// user puts the device in boot mode and picks the port, then chooses the operations.
class TFBootSer : public QDialog {
    Q_OBJECT
public:
    explicit TFBootSer(QWidget* parent = nullptr);

    void Set_Lang();
    // Refills the port list and selects its first entry.
    void update_ComPort();

    void Btn_COM_ListClick();
    void Btn_NextClick();
    void Btn_UpdateClick();

    // Set by the caller before showing: 0 update, 1 read back; the hardware type 0 or 1.
    int Type_Form = 0;
    int Hardware_Type = 0;

    QWidget* P_Title;
    QLabel* L_SW_Code;
    QLabel* L_SW_Desc;
    QLabel* L_Steps1;
    QLabel* L_Steps2;
    QLabel* L_Steps3;
    QLabel* L_Steps4;
    QLabel* L_Steps5;
    QComboBox* CB_Com;
    LbButton* Btn_COM_List;
    QLabel* L_Options;
    QCheckBox* CB_Firmware;
    QCheckBox* CB_Read_Firm;
    QCheckBox* CB_Conf;
    QCheckBox* CB_Read_Conf;
    QWidget* P_Button;
    LbButton* Btn_Cancel;
    LbButton* Btn_Next;
    LbButton* Btn_Update;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    QList<QWidget*> First_Step() const;
    // The port's device path, or empty after text 89 when no port is chosen.
    QString Chosen_Port();

    Operation_Boxes boxes;
    Update_Buttons buttons;
};
