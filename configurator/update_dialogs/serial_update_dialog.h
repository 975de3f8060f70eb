#pragma once

#include "update_dialogs/update_dialog.h"
#include "widgets/path_combo_box.h"

class Port_Monitor;

// Updates a device of a serial model through serupdate, or reads its configuration back: the
// user puts the device in boot mode and picks the port, then chooses the operations.
class Serial_Update_Dialog : public Update_Dialog {
    Q_OBJECT
public:
    explicit Serial_Update_Dialog(QWidget* parent = nullptr);

    void Set_Lang();
    // Refills the port list. The port chosen before stays chosen while it is there, else the port
    // of the last update or read-back, else the first.
    void update_ComPort();

    void Btn_COM_ListClick();
    void Btn_NextClick();
    void Btn_UpdateClick();

    // Set by the caller before showing: the hardware type, 0 or 1.
    int Hardware_Type = 0;

    QLabel* L_Steps1;
    QLabel* L_Steps2;
    QLabel* L_Steps3;
    QLabel* L_Steps4;
    QLabel* L_Steps5;
    PathComboBox* CB_Com;
    LbButton* Btn_COM_List;

protected:
    void FormShow() override;
    void hideEvent(QHideEvent* event) override;

private:
    void FormCreate();
    QList<QWidget*> First_Step() const;
    // The port's device path, or empty after text 89 when no port is chosen.
    QString Chosen_Port();

    Port_Monitor* Port_Watch;
};
