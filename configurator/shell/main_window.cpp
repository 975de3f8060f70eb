#include "shell/main_window.h"

#include "batch/batch_texts.h"
#include "common/program_values.h"
#include "common/visible_text.h"
#include "device_config/image_builder.h"
#include "device_config/par_gen_file.h"
#include "device_config/parameter_set.h"
#include "device_config/parameters_dialog.h"
#include "files/settings_file.h"
#include "localisation/language.h"
#include "options/maker_web_server.h"
#include "history/history_texts.h"
#include "projects/new_project_dialog.h"
#include "projects/open_configuration_dialog.h"
#include "shell/signal_close.h"
#include "shell/stale_saves.h"
#include "shell/hardware_choice_dialog.h"
#include "shell/workspace.h"
#include "widgets/lb_button.h"
#include "widgets/mnemonics.h"
#include "widgets/link_label.h"
#include "widgets/message_box.h"
#include "widgets/window_look.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QShowEvent>
#include <QStyle>
#include <QTimer>
#include <QUrl>
#include <cstdio>
#include <functional>
#include <optional>

namespace {

// The first check comes one minute after the timer starts, later ones every 7200000 / 3600000 = 2
// hours.
constexpr int First_Check_Delay_Ms = 60000;
constexpr int Check_Period_Ms = 7200000;

// A settings file that cannot be read: what the configurator did with it.
constexpr int Text_Settings_Unreadable = 170;
constexpr int Text_Settings_Kept_As = 171;
constexpr int Text_Settings_Left_Unsaved = 172;

LbButton* Make_Button(QWidget* parent, int left, int top, int width, int height, QStyle::StandardPixmap icon)
{
    auto* button = new LbButton(parent);
    button->setGeometry(left, top, width, height);
    button->setIcon(parent->style()->standardIcon(icon));
    button->setIconSize(QSize(24, 24));
    return button;
}

// A callback that was not attached is skipped silently. The argument types are deduced from the
// callback and from the call alike, so both must agree exactly.
template <typename... Arguments>
void Call_If_Plugged(const std::function<void(Arguments...)>& window, Arguments... arguments)
{
    if (window)
        window(arguments...);
}

}  // namespace

Configurator_Window::Configurator_Window(const QString& exeDir, QWidget* parent) : QWidget(parent)
{
    FormCreate(exeDir);
}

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

void Configurator_Window::Place_Controls()
{
    Apply_Window_Look(this);
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    L_SW_Code = Make_Label(this, 16, 8, LabelLook::Software_Code);
    L_SW_Desc = Make_Label(this, 16, 42, LabelLook::Bold_Grey);
    L_Begin = Make_Label(this, 16, 84, LabelLook::Bold_Grey);

    Shape2 = new QFrame(this);
    Shape2->setGeometry(80, 70, 348, 36);
    Shape2->setStyleSheet(QStringLiteral("border: 1px solid #C0C0C0; background: transparent;"));
    L_Name_Conf = Make_Label(this, 87, 75, LabelLook::Grey);
    L_Name_Conf_L2 = Make_Label(this, 87, 88, LabelLook::Grey);

    L_Step_1 = Make_Label(this, 16, 128, LabelLook::Bold_Grey);
    Btn_New = Make_Button(this, 80, 112, 170, 36, QStyle::SP_FileIcon);
    Btn_Open = Make_Button(this, 258, 112, 170, 36, QStyle::SP_DirOpenIcon);
    L_Step_2 = Make_Label(this, 16, 172, LabelLook::Bold_Grey);
    Btn_Prm_Gen = Make_Button(this, 80, 156, 170, 36, QStyle::SP_FileDialogDetailedView);
    L_Step_3 = Make_Label(this, 16, 216, LabelLook::Bold_Grey);
    Btn_CreateBin = Make_Button(this, 80, 200, 170, 36, QStyle::SP_ArrowUp);
    Btn_Download_Conf = Make_Button(this, 258, 200, 170, 36, QStyle::SP_ArrowDown);
    Btn_History = Make_Button(this, 440, 70, 170, 36, QStyle::SP_FileDialogContentsView);
    Btn_Batch = Make_Button(this, 440, 112, 170, 36, QStyle::SP_MediaSeekForward);

    L_Tavrin = Make_Label(this, 565, L_Step_3->y(), LabelLook::Bold_Grey);
    L_Tavrin->setCursor(Qt::PointingHandCursor);
    Set_Label_Text(L_Tavrin, Maker_Web_Server());
    L_Tavrin->installEventFilter(this);
    // Tab reaches the maker's link too: Space or Enter opens it, and the focus underlines it.
    L_Tavrin->setFocusPolicy(Qt::StrongFocus);
    Set_Label_Style(L_Tavrin, QStringLiteral("QLabel { color: #808080; font-weight: bold; }"
                                             " QLabel:focus { color: #000000; text-decoration: underline; }"));

    Shape1 = new QFrame(this);
    Shape1->setGeometry(10, Btn_CreateBin->y() + 51, 674, 1);
    Shape1->setStyleSheet(QStringLiteral("background: #C0C0C0;"));

    Btn_Info = Make_Button(this, 516, 8, 50, 50, QStyle::SP_MessageBoxInformation);
    Btn_Opz = Make_Button(this, 574, 8, 50, 50, QStyle::SP_FileDialogListView);
    Btn_Close = Make_Button(this, 632, 8, 50, 50, QStyle::SP_DialogCloseButton);
    for (LbButton* icon : {Btn_Info, Btn_Opz, Btn_Close})
        icon->setIconSize(QSize(32, 32));

    QLabel** hiddenSteps[] = {&L_Step_4, &L_Step_5, &L_Step_6, &L_Step_7, &L_Step_8};
    int top = 260;
    for (QLabel** step : hiddenSteps) {
        *step = Make_Label(this, 16, top, LabelLook::Bold_Grey);
        (*step)->hide();
        top += 44;
    }

    LL_Update = new Link_Label(this);
    LL_Update->setGeometry(208, 19, 294, 17);
    LL_Update->hide();
    connect(LL_Update, &QLabel::linkActivated, this, &Configurator_Window::LL_UpdateLinkClick);

    for (LbButton* button :
         {Btn_New, Btn_Open, Btn_Prm_Gen, Btn_CreateBin, Btn_Download_Conf, Btn_History, Btn_Batch, Btn_Info, Btn_Opz,
          Btn_Close})
        connect(button, &QPushButton::clicked, this, [this, button] { Btn_Click(button); });

    Timer_Update = new QTimer(this);
    Timer_Update->setInterval(First_Check_Delay_Ms);
    connect(Timer_Update, &QTimer::timeout, this, &Configurator_Window::Timer_UpdateTimer);

    setFixedSize(694, Btn_CreateBin->y() + 152);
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

void Configurator_Window::Show_Active_Configuration()
{
    const ProgramValues& values = Program_Values();
    if (values.Project_Dir.isEmpty()) {
        Set_Label_Text(L_Name_Conf, Text(9));
        Set_Label_Text(L_Name_Conf_L2, Text(10));
    } else {
        Set_Label_Text(L_Name_Conf, Text(11));
        Set_Label_Text(L_Name_Conf_L2, values.Project_Name);
    }
}

void Configurator_Window::Set_Lang()
{
    Set_Label_Text(L_Begin, Text(0));
    QLabel* steps[] = {L_Step_1, L_Step_2, L_Step_3, L_Step_4, L_Step_5, L_Step_6, L_Step_7, L_Step_8};
    for (int i = 0; i < 8; ++i)
        Set_Label_Text(steps[i], Text(i + 1));
    Set_Hint(Btn_Info, Text(12));
    Set_Hint(Btn_Opz, Text(13));
    Set_Hint(Btn_Close, Text(14));
    Btn_New->setText(Text(15));
    Btn_Open->setText(Text(16));
    Btn_CreateBin->setText(Text(17));
    Btn_Prm_Gen->setText(Text(20));
    Btn_Download_Conf->setText(Text(21));
    Btn_History->setText(Text(Text_History_Title));
    Btn_Batch->setText(Text(Text_Batch_Title));
    Show_Active_Configuration();
}

void Configurator_Window::Set_Files()
{
    ProgramValues& values = Program_Values();
    values.ParGen_Path = Join_Path(values.Project_Dir, ParGen_File_Name);
}

void Configurator_Window::Attach_Dialogs(New_Project_Dialog* newProject, Open_Configuration_Dialog* openConf, Parameters_Dialog* parGen,
                                        Hardware_Choice_Dialog* downloadHardware)
{
    FNew_Project = newProject;
    FOpenConf = openConf;
    FParGen = parGen;
    FDownloadHardware = downloadHardware;
}

void Configurator_Window::Attach_Other_Windows(OtherWindows windows)
{
    Other_Windows = std::move(windows);
}

void Configurator_Window::Btn_Click(QObject* sender)
{
    if (sender == Btn_New) {
        Create_New_Project();
    } else if (sender == Btn_Open) {
        Open_Project();
    } else if (sender == Btn_Close) {
        close();
    } else if (sender == Btn_Info) {
        Call_If_Plugged(Other_Windows.Show_About);
    } else if (sender == Btn_Opz) {
        Show_Options();
    } else if (Program_Values().Project_Dir.isEmpty()) {
        Show_Message(MessageKind::Error, Text(18));
    } else if (sender == Btn_Prm_Gen) {
        FParGen->exec();
    } else if (sender == Btn_History) {
        Call_If_Plugged(Other_Windows.Show_History);
    } else if (sender == Btn_Batch) {
        Batch_Update();
    } else if (sender == Btn_Download_Conf) {
        Download_Conf();
    } else if (sender == Btn_CreateBin) {
        Update_Device();
    }
}

void Configurator_Window::Create_New_Project()
{
    if (FNew_Project->exec() == QDialog::Accepted)
        Show_Active_Configuration();
}

void Configurator_Window::Open_Project()
{
    if (FOpenConf->exec() != QDialog::Accepted)
        return;
    ProgramValues& values = Program_Values();
    values.Project_Name = FOpenConf->Name_Conf;
    values.Project_Dir = values.Project_Name.isEmpty() ? QString() : Join_Path(values.Projects_Dir, values.Project_Name);
    Show_Active_Configuration();
    Set_Files();
}

void Configurator_Window::Update_Device()
{
    // A parameter file that cannot be read, or images that cannot be written, have been
    // reported; no update may then follow with stale or missing images.
    const std::optional<int> hardwareType = Build_Bin();
    if (hardwareType && Save_Bin())
        Open_Update_Dialog(Type_Form_Update, *hardwareType);
}

void Configurator_Window::Batch_Update()
{
    const std::optional<int> hardwareType = Build_Bin();
    if (!hardwareType || !Save_Bin())
        return;
    if (*hardwareType == Hardware_Type_Ethernet)
        Show_Message(MessageKind::Error, Text(Text_Batch_Serial_Only));
    else
        Call_If_Plugged(Other_Windows.Show_Batch, *hardwareType);
}

void Configurator_Window::Download_Conf()
{
    if (FDownloadHardware->exec() != QDialog::Accepted)
        return;
    Open_Update_Dialog(Type_Form_Read_Back, FDownloadHardware->CB_HardType->currentIndex());
}

// The Ethernet model has its own update dialog; every other hardware type goes the serial way.
void Configurator_Window::Open_Update_Dialog(int typeForm, int hardwareType)
{
    if (hardwareType == Hardware_Type_Ethernet)
        Call_If_Plugged(Other_Windows.Show_Boot_TCP, typeForm);
    else
        Call_If_Plugged(Other_Windows.Show_Boot_Ser, typeForm, hardwareType);
}

void Configurator_Window::Show_Options()
{
    if (!Other_Windows.Show_Soft_Options || !Other_Windows.Show_Soft_Options())
        return;
    Save_Setting_Or_Report();
    Set_Update_Timer();
}

void Configurator_Window::Set_Update_Timer()
{
    const ProgramValues& values = Program_Values();
    if (!values.Internet_Enabled || !values.Update_Check_Enabled)
        Timer_Update->stop();
    else if (!Timer_Update->isActive())  // a running timer keeps its count
        Timer_Update->start();
}

void Configurator_Window::Timer_UpdateTimer()
{
    // Stopped while the check runs, so that checks never overlap.
    Timer_Update->stop();
    if (Other_Windows.Check_Version && Other_Windows.Check_Version()) {
        LL_Update->Show_Link(Download_Link(Text(19)));
        LL_Update->show();
    } else {
        LL_Update->hide();
    }
    Timer_Update->setInterval(Check_Period_Ms);
    Timer_Update->start();
}

void Configurator_Window::LL_UpdateLinkClick(const QString& link)
{
    QDesktopServices::openUrl(QUrl(link));
}

void Configurator_Window::Change_Language()
{
    Set_Lang();
    Call_If_Plugged(Other_Windows.Set_Lang_Boot_Ser);
    Call_If_Plugged(Other_Windows.Set_Lang_Boot_TCP);
    FNew_Project->Set_Lang();
    FOpenConf->Set_Lang();
    Call_If_Plugged(Other_Windows.Set_Lang_Soft_Options);
    Call_If_Plugged(Other_Windows.Set_Lang_History);
    Call_If_Plugged(Other_Windows.Set_Lang_Batch);
    FParGen->Set_Lang();
    FDownloadHardware->Set_Lang();
    Renew_Mnemonics();
}

void Configurator_Window::L_TavrinClick()
{
    QDesktopServices::openUrl(QUrl(Maker_Home_Page()));
}

bool Configurator_Window::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == L_Tavrin && event->type() == QEvent::MouseButtonRelease) {
        L_TavrinClick();
        return true;
    }
    if (watched == L_Tavrin && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
            L_TavrinClick();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Configurator_Window::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Placed once the window has its frame, whose size counts in the centring; a window restored
    // from the task bar stays where the user left it.
    if (!event->spontaneous())
        Centre_On_Screen(this);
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

void Configurator_Window::closeEvent(QCloseEvent* event)
{
    // Runs of the batch are asked about first; a program told to end stops them without a word,
    // each recorded as interrupted.
    if (!Termination_Requested() && Other_Windows.Close_Batch && !Other_Windows.Close_Batch()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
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
