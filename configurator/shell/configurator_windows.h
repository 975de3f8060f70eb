#pragma once

#include "batch/batch_dialog.h"
#include "device_config/parameters_dialog.h"
#include "options/about_dialog.h"
#include "options/options_dialog.h"
#include "history/history_dialog.h"
#include "projects/new_project_dialog.h"
#include "projects/open_configuration_dialog.h"
#include "shell/main_window.h"
#include "shell/hardware_choice_dialog.h"
#include "update_dialogs/serial_update_dialog.h"
#include "update_dialogs/ethernet_update_dialog.h"

#include <QList>
#include <QString>

// Every window of the configurator, each created once, in start-up order. The main window comes
// first: its creation work makes the workspace and loads the text table that each later window
// captions itself from.
class ConfiguratorWindows {
public:
    // `exeDir` is the program's own folder, from which the workspace is chosen.
    explicit ConfiguratorWindows(const QString& exeDir);

    Configurator_Window FVeldrinoFirmWare;
    New_Project_Dialog FNew_Project;
    Open_Configuration_Dialog FOpenConf;
    About_Dialog FAbout;
    Options_Dialog FSoftOptions;
    Parameters_Dialog FParGen;
    Ethernet_Update_Dialog FBootTCP;
    Serial_Update_Dialog FBootSer;
    Hardware_Choice_Dialog FDownloadHardware;
    History_Dialog FHistory;
    Batch_Dialog FBatch;

    // Each of them, in that order.
    QList<QWidget*> All();
};
