/*
 * Owns the configurator's windows and wires them together. The main window reaches the dialogs
 * through the pointers and callbacks handed over here, and two dialogs call back into it. The
 * callbacks capture this object, so it must stay in place and outlive their use.
 */
#include "shell/configurator_windows.h"

#include "widgets/mnemonics.h"

ConfiguratorWindows::ConfiguratorWindows(const QString& exeDir)
    : FVeldrinoFirmWare(exeDir),
      FNew_Project([this] { FVeldrinoFirmWare.Set_Files(); }),
      FSoftOptions({[this] { FVeldrinoFirmWare.Change_Language(); }, [this] { FVeldrinoFirmWare.Set_Update_Timer(); }})
{
    // Runs over All(), so a window left out of that list misses this step.
    for (QWidget* window : All())
        Keep_Keyboard_Cues(window);
    FVeldrinoFirmWare.Attach_Dialogs(&FNew_Project, &FOpenConf, &FParGen, &FDownloadHardware);

    OtherWindows other;
    other.Show_About = [this] { FAbout.exec(); };
    other.Show_Soft_Options = [this] { return FSoftOptions.exec() == QDialog::Accepted; };
    other.Show_Boot_Ser = [this](int typeForm, int hardwareType) {
        // The fields are set before exec(), which returns only once the dialog has closed.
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
    other.Set_Lang_Soft_Options = [this] { FSoftOptions.Set_Lang(); };
    other.Show_History = [this] { FHistory.exec(); };
    other.Set_Lang_History = [this] { FHistory.Set_Lang(); };
    // A batch already open keeps its runs and its configuration; it comes to the front.
    other.Show_Batch = [this](int hardwareType) {
        // The hardware type is changed only while the batch window is hidden.
        if (!FBatch.isVisible())
            FBatch.Hardware_Type = hardwareType;
        FBatch.show();
        FBatch.raise();
        FBatch.activateWindow();
    };
    other.Set_Lang_Batch = [this] { FBatch.Set_Lang(); };
    other.Close_Batch = [this] {
        // Reports whether the window is really gone, as reject() may leave it open.
        if (FBatch.isVisible())
            FBatch.reject();
        return !FBatch.isVisible();
    };
    other.Check_Version = [this] { return FSoftOptions.Check_Version(); };
    FVeldrinoFirmWare.Attach_Other_Windows(std::move(other));
}

QList<QWidget*> ConfiguratorWindows::All()
{
    return {&FVeldrinoFirmWare, &FNew_Project, &FOpenConf, &FAbout,   &FSoftOptions, &FParGen,
            &FBootTCP,          &FBootSer,     &FDownloadHardware,    &FHistory,     &FBatch};
}
