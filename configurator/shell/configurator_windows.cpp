#include "shell/configurator_windows.h"

ConfiguratorWindows::ConfiguratorWindows(const QString& exeDir)
    : FVeldrinoFirmWare(exeDir), FNew_Project([this] { FVeldrinoFirmWare.Set_Files(); })
{
    FVeldrinoFirmWare.Attach_Dialogs(&FNew_Project, &FOpenConf, &FParGen, &FDownloadHardware);
}
