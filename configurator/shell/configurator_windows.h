#pragma once

#include "batch/tfbatch.h"
#include "device_config/tfpargen.h"
#include "options/tfabout.h"
#include "options/tfsoftoptions.h"
#include "history/tfhistory.h"
#include "projects/tfnew_project.h"
#include "projects/tfopenconf.h"
#include "shell/main_window.h"
#include "shell/tfdownload_hardware.h"
#include "update_dialogs/tfbootser.h"
#include "update_dialogs/tfboottcp.h"

#include <QList>
#include <QString>

// Every window of the configurator, each created once, in start-up order. The main window comes
// first: its creation work makes the workspace and loads the text table that each later window
// captions itself from.
class ConfiguratorWindows {
public:
    // `exeDir` is the program's own folder, from which the workspace is chosen.
    explicit ConfiguratorWindows(const QString& exeDir);

    TFVeldrinoFirmWare FVeldrinoFirmWare;
    TFNew_Project FNew_Project;
    TFOpenConf FOpenConf;
    TFAbout FAbout;
    TFSoftOptions FSoftOptions;
    TFParGen FParGen;
    TFBootTCP FBootTCP;
    TFBootSer FBootSer;
    TFDownloadHardware FDownloadHardware;
    TFHistory FHistory;
    TFBatch FBatch;

    // Each of them, in that order.
    QList<QWidget*> All();
};
