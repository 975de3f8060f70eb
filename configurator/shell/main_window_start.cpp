// The main window's start and end: the workspace, the settings file and the language file read at
// start-up, what kept them from use said once the window is up, and the settings saved at the end.
#include "shell/main_window.h"

#include "common/program_values.h"
#include "common/visible_text.h"
#include "files/settings_file.h"
#include "localisation/language.h"
#include "shell/signal_close.h"
#include "shell/stale_saves.h"
#include "shell/workspace.h"
#include "widgets/message_box.h"
#include "widgets/window_look.h"

#include <QDir>
#include <QLabel>
#include <QTimer>
#include <cstdio>

namespace {

// A settings file that cannot be read: what the configurator did with it.
constexpr int Text_Settings_Unreadable = 170;
constexpr int Text_Settings_Kept_As = 171;
constexpr int Text_Settings_Left_Unsaved = 172;

}  // namespace

void Configurator_Window::FormCreate(const QString& exeDir)
{
    Place_Controls();
    Make_Workspace(exeDir);

    ProgramValues& values = Program_Values();
    Remove_Stale_Saves(values);
    const QString settingsPath = Join_Path(values.Workspace_Dir, Settings_File_Name);
    const Settings_Reading reading = Read_Settings_File(settingsPath);
    const StoredSettings& settings = reading.Settings;
    if (!reading.Problem.isEmpty())
        Keep_Unreadable_Settings(settingsPath, reading.Problem);
    values.Project_Name = settings.Project_Name;
    values.Last_IP = settings.Last_IP;
    values.Language_Name = settings.Language_Name;
    values.Internet_Enabled = settings.Internet_Enabled;
    values.Update_Check_Enabled = settings.Update_Check_Enabled;
    values.Last_Port = settings.Last_Port;

    Set_Update_Timer();

    values.Title_Text = QStringLiteral("Tavrin - Configurator QX20418 - M-Bus - Repeater ");
    values.SW_Code_Text = QStringLiteral("QX20418");
    values.SW_Desc_Text = QStringLiteral(" M-Bus - Repeater - Isolator");
    setWindowTitle(values.Title_Text);
    Set_Label_Text(L_SW_Code, values.SW_Code_Text);
    Set_Label_Text(L_SW_Desc, values.SW_Desc_Text);

    Language_Problem = Load_Language(values);
    if (!Language_Problem.isEmpty())
        std::fprintf(stderr, "configurator: language file not used: %s\n", qPrintable(Visible_Text(Language_Problem)));
    Restore_Active_Configuration();
    Set_Lang();
    Set_Files();
}

void Configurator_Window::Make_Workspace(const QString& exeDir)
{
    ProgramValues& values = Program_Values();
    values.Exe_Dir = exeDir;
    values.Workspace_Dir = Open_Workspace(exeDir);
    values.Master_Dir = Join_Path(values.Workspace_Dir, QStringLiteral("MASTER"));
    values.Projects_Dir = Join_Path(values.Workspace_Dir, QStringLiteral("PROJECTS"));
    values.Language_Dir = Join_Path(values.Workspace_Dir, QStringLiteral("LANGUAGE"));
    values.Download_Dir = Join_Path(values.Workspace_Dir, QStringLiteral("DOWNLOAD"));
    Workspace_Problem = Make_Workspace_Folders(values.Workspace_Dir);
    if (!Workspace_Problem.isEmpty())
        std::fprintf(stderr, "configurator: %s\n", Workspace_Problem.toLocal8Bit().constData());
}

void Configurator_Window::Keep_Unreadable_Settings(const QString& path, const QString& problem)
{
    // Put aside, so that saving at exit cannot overwrite what the user may still need from it; a
    // file that cannot be moved is left alone and never written.
    QString error;
    Settings_Kept_As = Put_Aside_Unreadable(path, &error);
    Settings_Problem = path + QStringLiteral(": ") + problem;
    if (Settings_Kept_As.isEmpty()) {
        Settings_Not_Saved = true;
        Settings_Problem += QStringLiteral("\n") + path + QStringLiteral(": ") + error;
    }
    std::fprintf(stderr, "configurator: the settings file cannot be read: %s\n",
                 qPrintable(Visible_Text(Settings_Problem)));
}

void Configurator_Window::Restore_Active_Configuration()
{
    ProgramValues& values = Program_Values();
    const QString folder = Join_Path(values.Projects_Dir, values.Project_Name);
    // The name is kept even when its folder is missing, so that it becomes active again later.
    values.Project_Dir = !values.Project_Name.isEmpty() && QDir(folder).exists() ? folder : QString();
    Show_Active_Configuration();
}

void Configurator_Window::Say_Start_Problems()
{
    // Said once the window is up, so that the user learns why nothing can be saved before trying.
    if (!Workspace_Problem.isEmpty() && !Workspace_Problem_Said) {
        Workspace_Problem_Said = true;
        QTimer::singleShot(0, this, [this] { Show_Message(MessageKind::Error, Text(133) + QLatin1Char('\n') + Workspace_Problem); });
    }
    if (!Language_Problem.isEmpty()) {
        QTimer::singleShot(0, this, [this] {
            Show_Message(MessageKind::Error, Text(Text_Language_File_Too_Large) + QLatin1Char('\n') + Language_Problem);
        });
        Language_Problem.clear();
    }
    if (!Settings_Problem.isEmpty() && !Settings_Problem_Said) {
        Settings_Problem_Said = true;
        QTimer::singleShot(0, this, [this] {
            const QString fate = Settings_Not_Saved ? Text(Text_Settings_Left_Unsaved)
                                                    : Text(Text_Settings_Kept_As) + QLatin1Char('\n') + Settings_Kept_As;
            Show_Message(MessageKind::Error,
                         Text(Text_Settings_Unreadable) + QLatin1Char('\n') + Settings_Problem + QLatin1Char('\n') + fate);
        });
    }
}

void Configurator_Window::FormClose()
{
    Save_Setting_Or_Report();
}

void Configurator_Window::Save_Setting_Or_Report()
{
    if (Settings_Not_Saved)
        return;
    QString error;
    if (Save_Setting(Program_Values(), &error))
        return;
    const QString text = QStringLiteral("The settings could not be saved in %1: %2")
                             .arg(Join_Path(Program_Values().Workspace_Dir, Settings_File_Name), error);
    // A box would keep a program that was told to end alive until a second signal.
    if (Termination_Requested())
        std::fprintf(stderr, "%s\n", qPrintable(text));
    else
        Show_Message(MessageKind::Error, text);
}
