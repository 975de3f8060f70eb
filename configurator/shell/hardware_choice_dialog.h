#pragma once

#include <QDialog>

class LbButton;
class QComboBox;
class QGroupBox;
class QLabel;

// Asks for the hardware type before a configuration is read back from a device. The selected
// row of `CB_HardType` is the hardware type; it stays selected until the next change of language.
class Hardware_Choice_Dialog : public QDialog {
    Q_OBJECT
public:
    explicit Hardware_Choice_Dialog(QWidget* parent = nullptr);

    void Set_Lang();

    QLabel* L_SW_Code;
    QLabel* L_SW_Desc;
    QGroupBox* GB_HardType;
    QComboBox* CB_HardType;
    LbButton* Btn_OK;
    LbButton* Btn_Cancel;

private:
    void FormCreate();
};
