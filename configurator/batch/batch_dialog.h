#pragma once

#include "batch/batch_engine.h"
#include "update_dialogs/serial_ports.h"

#include <QDialog>
#include <QHash>

class LbButton;
class Port_Monitor;
class QCheckBox;
class QLabel;
class QTableWidget;
class QFileSystemWatcher;
class QTimer;

// Updates many devices of a serial model at once, one on each ticked port, each with the
// operations of the serial update's second step; with plug and go, an adapter plugged in starts
// its run by itself. Each port's row shows its run as it goes and its verdict at the end, and every
// run is a row of the configuration's history. The window is not modal: the main window stays in
// use while the runs go on.
class Batch_Dialog : public QDialog {
    Q_OBJECT
public:
    enum Column { Col_Port, Col_Adapter, Col_Device, Col_Phase, Col_Progress, Col_Init, Col_Firmware, Col_Project,
                  Col_Result, Column_Count };

    explicit Batch_Dialog(QWidget* parent = nullptr);
    ~Batch_Dialog() override;

    void Set_Lang();
    // Lists the ports anew; `watching` false for the first look of an opening.
    void update_Ports(bool watching = true);
    // Starts a run on every ticked port that has none going; text 164 when none is ticked.
    void Btn_StartClick();
    // Closing while runs go on asks first (text 162, with what each stopped device will hold),
    // then stops them: each records "INTERRUPTED".
    void reject() override;

    // Set by the caller before showing: the configuration's hardware type, 0 or 1.
    int Hardware_Type = 0;
    Batch_Engine* Engine;

    QWidget* P_Title;
    QLabel* L_SW_Code;
    QLabel* L_SW_Desc;
    QWidget* P_Ports;
    QLabel* L_Options;
    QLabel* L_Writes;  // what a run started now writes
    QCheckBox* CB_Firmware;
    QCheckBox* CB_Read_Firm;
    QCheckBox* CB_Conf;
    QCheckBox* CB_Read_Conf;
    QCheckBox* CB_Plug_And_Go;
    LbButton* Btn_COM_List;
    QTableWidget* T_Ports;
    QWidget* P_Button;
    LbButton* Btn_Start;
    LbButton* Btn_Close;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FormCreate();
    void Place_Controls();
    Batch_Settings Plan() const;
    void Start_Plugged();
    int Row_Of(const QString& devicePath);
    void Show_Port(const QString& devicePath);
    void Run_Ended(const QString& devicePath, const History_Record& record);
    void Flash_Rows();
    // The writes line anew, and Start enabled unless every ticked port has a run going.
    void Show_Writes();
    void Enable_Start();
    // The ticked ports that are present.
    QStringList Ticked_Ports();

    Port_Monitor* Port_Watch;
    QTimer* Flash_Timer;
    QFileSystemWatcher* Image_Watch;  // the images' folder: an image written anew is shown at once
    QString Project_Dir;  // of the opening: the runs write into its images and its history
    QHash<QString, Serial_Port> Known;  // what the list last said of each port
    QHash<QString, int> Flashes;  // the flashes left of each ended port's row
};
