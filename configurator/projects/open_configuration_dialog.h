#pragma once

#include <QDialog>
#include <QStringList>

class LbButton;
class QLabel;
class QListWidget;

// Lets the user pick one of the existing configurations. On OK the chosen name is in `Name_Conf`;
// the caller makes it the active configuration. The dialog changes no program-wide value.
class Open_Configuration_Dialog : public QDialog {
    Q_OBJECT
public:
    explicit Open_Configuration_Dialog(QWidget* parent = nullptr);

    void Set_Lang();
    // Fills `SL` with the configurations in the projects folder.
    void Load_Existing_Configuration();
    // The position in `SL` of `snc`, the letters A to Z compared without regard to case; or -1.
    int Search_Open_Conf(const QString& snc) const;

    QStringList SL;
    QString Name_Conf;

    QWidget* P_Title;
    QLabel* L_SW_Code;
    QLabel* L_SW_Desc;
    QLabel* List_Caption;
    QListWidget* Configuration_List;
    QWidget* P_Button;
    LbButton* Btn_OK;
    LbButton* Btn_Cancel;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void Configuration_List_Click(int row);
    void Place_Controls();
};
