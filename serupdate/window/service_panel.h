#pragma once

// The service panel: one control per single operation on the device.

#include "sequences/updater_device.h"

#include <QFrame>
#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class Progress_Window;

enum class FileDialogKind { Save, Open };

// Asks the user for a file, starting in the given folder; an empty name means the user cancelled.
using File_Chooser = std::function<QString(FileDialogKind kind, const QString& startFolder)>;
QString Choose_File_With_Dialog(FileDialogKind kind, const QString& startFolder);

// The yellow panel with one control per single operation on the device. Every control is hidden;
// the handlers stay callable (the automatic sequences run "Init" and "Read Protection").
class ServicePanel : public QFrame {
    Q_OBJECT
public:
    ServicePanel(UpdaterDevice& device, Progress_Window& progress, bool hardwareXL, QString programFolder,
                 QWidget* parent = nullptr);

    void Set_File_Chooser(File_Chooser chooser) { ChooseFile = std::move(chooser); }

    QComboBox* CB_ComPort;
    QLabel* Port_Caption;
    QPushButton* Init_Button;
    QPushButton* Read_Protection_Button;
    QPushButton* Read_Program_Button;
    QPushButton* Write_Program_Button;
    QPushButton* Read_Ext_Pg_Button;
    QPushButton* Write_Ext_Pg_Button;
    QPushButton* Read_Ext_Var_Button;
    QPushButton* Write_Ext_Var_Button;
    QPushButton* Read_Ext_Page_Button;
    QPushButton* Write_Ext_Page_Button;
    QPushButton* Delete_Ext_Memory_Button;
    QPushButton* Reset_Button;
    QPushButton* Test_Request_Button;
    QLabel* Worker_State;
    QLabel* Init_Result;
    QLabel* Protection_Result;

public slots:
    void Init_Click();
    void Read_Protection_Click();
    void Read_Program_Memory_Click();
    void Write_Program_Memory_Click();
    void Read_Ext_Memory_Pg_Click();
    void Write_Ext_Memory_Pg_Click();
    void Read_Ext_Memory_Var_Click();
    void Write_Ext_Memory_Var_Click();
    void Read_Ext_Memory_Page_Click();
    void Write_Ext_Memory_Page_Click();
    void Delete_Ext_Memory_Click();
    void Reset_Click();
    void Test_Request_Click();

    // The worker's state, block count and error flag, for the diagnostic label.
    void Show_Worker_State();

private:
    using Read_Start = Start_Result (Transfer_Worker::*)(int, int64_t);
    using Write_Start = Start_Result (Transfer_Worker::*)(int, int64_t&);

    QPushButton* Add_Button(const QString& caption, int x, int y, void (ServicePanel::*handler)());
    // The identity check in front of every operation; false (after the "Protection" warning) when
    // the device must not be touched.
    bool Device_Allowed();
    void Read_To_File(Read_Start start, int area);
    void Write_From_File(Write_Start start, int area, int pauseBeforeProgress = 0);

    UpdaterDevice& Device;
    Progress_Window& Progress;
    bool HardwareXL;
    QString ProgramFolder;
    File_Chooser ChooseFile = Choose_File_With_Dialog;
};
