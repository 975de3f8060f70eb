#pragma once

#include "device_config/parameter_set.h"

#include <QDialog>
#include <array>
#include <vector>

class LbButton;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;

// Edits the communication parameters of the active configuration: hardware type, M-Bus speed
// and parity and, for the Ethernet model, address, subnet mask and gateway. It loads the
// parameter file at every opening and writes it only on OK once every shown value passes.
class Parameters_Dialog : public QDialog {
    Q_OBJECT
public:
    explicit Parameters_Dialog(QWidget* parent = nullptr);

    void Set_Lang();
    // Checks the Ethernet values in their fixed order; the first failing one is shown in an
    // error box and gives false.
    bool Controllo_Dati();
    // Places the groups one below the other, as folded and as the hardware type asks, and sizes
    // the window to them.
    void Move_GroupBoxs();

    void Btn_OKClick();
    void Btn_CancelClick();

    // The groups' folding, kept for the whole program run.
    bool GB_HardType_Visible = true;
    bool GB_MBus_Visible = true;
    bool GB_Ethernet_Visible = true;
    // The user changed something since the dialog was filled.
    bool Is_Change = false;

    QLabel* L_SW_Code;
    QLabel* L_SW_Desc;
    QGroupBox* GB_HardType;
    QComboBox* CB_HardType;
    QGroupBox* GB_MBus;
    QLabel* L_MBus_Baud;
    QComboBox* CB_MBus_Baud;
    QLabel* L_MBus_Parity;
    QComboBox* CB_MBus_Parity;
    QGroupBox* GB_Ethernet;
    QLabel* L_IP_Add;
    QLineEdit* E_IP1;
    QLineEdit* E_IP2;
    QLineEdit* E_IP3;
    QLineEdit* E_IP4;
    QLabel* L_SM_Add;
    QLineEdit* E_SM1;
    QLineEdit* E_SM2;
    QLineEdit* E_SM3;
    QLineEdit* E_SM4;
    QCheckBox* CB_En_GAT;
    QLineEdit* E_GAT1;
    QLineEdit* E_GAT2;
    QLineEdit* E_GAT3;
    QLineEdit* E_GAT4;
    LbButton* Btn_HardType_Collapse;
    LbButton* Btn_MBus_Collapse;
    LbButton* Btn_Ethernet_Collapse;
    LbButton* Btn_HardType_Expande;
    LbButton* Btn_MBus_Expande;
    LbButton* Btn_Ethernet_Expande;
    LbButton* Btn_OK;
    LbButton* Btn_Cancel;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A group box that folds to its caption line.
    struct Group {
        QGroupBox* box;
        LbButton* collapse;
        LbButton* expand;
        QWidget* last;                     // its unfolded height reaches 15 below this control
        std::vector<QWidget*> first_row;   // hidden while folded
        bool* unfolded;
    };

    void FormCreate();
    void FormShow();
    void FormActivate();
    void Make_Controls();
    void Connect_Controls();
    void Collapse_Expand_Creation();
    void RePosition_Objects_032();
    int Place_Group(const Group& group, int top);
    void Btn_GB_Collapse(QObject* sender);
    void Btn_GB_Expande(QObject* sender);
    void Show_Folding(const Group& group, bool unfolded);
    void On_Change(QObject* sender);
    void On_Click();
    bool KeyPress(QLineEdit* edit);
    void Show_Values(const ParameterTexts& values);
    ParameterTexts Shown_Values() const;

    // The address, mask and gateway edits in the order "." moves through them.
    std::array<QLineEdit*, 12> Octet_Edits() const;

    std::array<Group, 3> groups;
};
