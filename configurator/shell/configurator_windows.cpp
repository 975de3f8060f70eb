#include "shell/configurator_windows.h"

ConfiguratorWindows::ConfiguratorWindows(const QString& exeDir)
    : FVeldrinoFirmWare(exeDir), FNew_Project([this] { FVeldrinoFirmWare.Set_Files(); })
{
    FVeldrinoFirmWare.Attach_Dialogs(&FNew_Project, &FOpenConf, &FParGen, &FDownloadHardware);

    OtherWindows other;
    other.Show_Boot_Ser = [this](int typeForm, int hardwareType) {
        FBootSer.Type_Form = typeForm;
        FBootSer.Hardware_Type = hardwareType;
        FBootSer.exec();
    };
    other.Show_Boot_TCP = [this](int typeForm) {
        FBootTCP.Type_Form = typeForm;
        FBootTCP.exec();
    };
    other.Set_Lang_Boot_Ser = [this] { FBootSer.Set_Lang(); };
    other.Set_Lang_Boot_TCP = [this] { FBootTCP.Set_Lang(); };
    FVeldrinoFirmWare.Attach_Other_Windows(std::move(other));
}
