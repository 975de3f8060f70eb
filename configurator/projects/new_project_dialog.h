#pragma once

#include <QDialog>
#include <functional>

class LbButton;
class QLabel;
class QLineEdit;

// Creates a configuration: its folder in the projects folder with the subfolder "bin". On OK the
// new configuration is the active one and its parameter file is named; on Cancel nothing changed.
class New_Project_Dialog : public QDialog {
    Q_OBJECT
public:
    // `setFiles` names the active configuration's files (the main window's Set_Files).
    explicit New_Project_Dialog(std::function<void()> setFiles, QWidget* parent = nullptr);

    void Set_Lang();
    // Checks the typed name, creates the configuration and closes with OK; on a refused name an
    // error box tells why and the dialog stays open with the name as typed.
    void Btn_OKClick();

    QWidget* P_Title;
    QLabel* L_SW_Code;
    QLabel* L_SW_Desc;
    QLabel* Name_Caption;
    QLineEdit* E_New_Proj;
    QWidget* P_Button;
    LbButton* Btn_OK;
    LbButton* Btn_Cancel;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void E_New_ProjKeyPress();

    std::function<void()> Set_Files;
};
