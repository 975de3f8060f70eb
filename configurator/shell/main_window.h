#pragma once

#include "shell/other_windows.h"
#include "widgets/link_label.h"

#include <QString>
#include <QWidget>

class LbButton;
class QFrame;
class QLabel;
class QTimer;
class Hardware_Choice_Dialog;
class New_Project_Dialog;
class Open_Configuration_Dialog;
class Parameters_Dialog;

// `Type_Form` of the update dialogs.
inline constexpr int Type_Form_Update = 0;
inline constexpr int Type_Form_Read_Back = 1;

// The configurator's main window: the active configuration and the three steps of the wizard.
class Configurator_Window : public QWidget {
    Q_OBJECT
public:
    // `exeDir` is the program's own folder; the workspace is that folder, or the user's own when
    // the user may not write there.
    explicit Configurator_Window(const QString& exeDir, QWidget* parent = nullptr);

    void Set_Lang();
    void Set_Files();
    // Shows the active configuration, or that none is active, in the two labels at the top.
    void Show_Active_Configuration();

    // The windows of the configurator's own steps, created after the main window.
    void Attach_Dialogs(New_Project_Dialog* newProject, Open_Configuration_Dialog* openConf, Parameters_Dialog* parGen,
                        Hardware_Choice_Dialog* downloadHardware);
    void Attach_Other_Windows(OtherWindows windows);

    // The one handler of all the buttons.
    void Btn_Click(QObject* sender);
    void Create_New_Project();
    void Open_Project();
    // Builds and writes the configuration images, then opens the update dialog of the hardware
    // type found in the parameter file.
    void Update_Device();
    // Builds and writes the configuration images as Update_Device does, then opens the batch window,
    // which serves serial hardware types only.
    void Batch_Update();
    // Asks for the hardware type, then opens its update dialog to read the configuration back.
    void Download_Conf();
    // Captions every window anew from the text table, after a change of language.
    void Change_Language();
    // Runs the update timer exactly when the internet and the version check are both allowed.
    void Set_Update_Timer();
    // The periodic version check: shows `LL_Update` when a newer version is offered.
    void Timer_UpdateTimer();

    LbButton* Btn_New;
    LbButton* Btn_Open;
    LbButton* Btn_Prm_Gen;
    LbButton* Btn_CreateBin;
    LbButton* Btn_Download_Conf;
    LbButton* Btn_History;  // the active configuration's update history
    LbButton* Btn_Batch;    // many devices of the active configuration at once
    LbButton* Btn_Info;
    LbButton* Btn_Opz;
    LbButton* Btn_Close;
    QLabel* L_SW_Code;
    QLabel* L_SW_Desc;
    QLabel* L_Begin;
    QLabel* L_Name_Conf;
    QLabel* L_Name_Conf_L2;
    QLabel* L_Step_1;
    QLabel* L_Step_2;
    QLabel* L_Step_3;
    QLabel* L_Step_4;
    QLabel* L_Step_5;
    QLabel* L_Step_6;
    QLabel* L_Step_7;
    QLabel* L_Step_8;
    QLabel* L_Tavrin;
    Link_Label* LL_Update;
    QFrame* Shape1;
    QFrame* Shape2;
    QTimer* Timer_Update;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate(const QString& exeDir);
    void Place_Controls();
    void Make_Workspace(const QString& exeDir);
    void Keep_Unreadable_Settings(const QString& path, const QString& problem);
    void Restore_Active_Configuration();
    void FormClose();
    void Save_Setting_Or_Report();
    void Open_Update_Dialog(int typeForm, int hardwareType);
    void Show_Options();
    void L_TavrinClick();
    void LL_UpdateLinkClick(const QString& link);

    QString Workspace_Problem;  // what keeps the workspace from being used; empty when nothing does
    bool Workspace_Problem_Said = false;
    QString Settings_Problem;  // why the settings file could not be read; empty when it could
    QString Settings_Kept_As;  // where that file was put aside
    bool Settings_Not_Saved = false;  // it could not be moved: it is never written over
    bool Settings_Problem_Said = false;
    QString Language_Problem;  // why the language file was not used, until it is said
    New_Project_Dialog* FNew_Project = nullptr;
    Open_Configuration_Dialog* FOpenConf = nullptr;
    Parameters_Dialog* FParGen = nullptr;
    Hardware_Choice_Dialog* FDownloadHardware = nullptr;
    OtherWindows Other_Windows;
};
