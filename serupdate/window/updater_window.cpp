#include "window/updater_window.h"

#include "window/service_panel.h"
#include "window/progress_window.h"
#include "window/updater_messages.h"

#include "link/link_trace.h"
#include "system/path_text.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QShortcut>

namespace {
constexpr QSize AutoClientSize(402, 162);
constexpr QSize ServiceClientSize(442, 237);

QLabel* Add_Label(QWidget* parent, const QString& text, const QRect& geometry, bool bold)
{
    auto* label = new QLabel(text, parent);
    label->setGeometry(geometry);
    if (bold) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    return label;
}

// A line is repainted only when its text or colour changes.
void Paint_Line(QLabel* label, StatusLine line, int code, bool runEnded)
{
    const StatusLook look = runEnded ? Result_Look(line, code) : Status_Look(line, code);
    if (label->text() != look.Text)
        label->setText(look.Text);
    if (label->palette().color(QPalette::WindowText) != look.Colour) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, look.Colour);
        label->setPalette(palette);
    }
}
}  // namespace

Updater_Window::Updater_Window(const QStringList& parameters, Pause_Function pause, QWidget* parent)
    : QWidget(parent)
    , Panel_Auto(new QFrame(this))
    , FProgress(new Progress_Window(this))
    , Updater(pause ? std::move(pause) : Pause_Function([this](int milliseconds) { Serve_Pause(milliseconds); }))
    , Run_Device_Of_Window(*this)
{
    setWindowTitle(QStringLiteral("QX20418 Serial Update"));
    setFont(QFont(QStringLiteral("Verdana"), 8));
    Build_Status_Panel();

    Auto_Start_Timer.setInterval(300);
    T_Avvio_Down_Auto.setInterval(300);
    T_Auto.setInterval(100);
    Poll_Timer.setInterval(1000);
    connect(&Auto_Start_Timer, &QTimer::timeout, this, &Updater_Window::Auto_Start_Tick);
    connect(&T_Avvio_Down_Auto, &QTimer::timeout, this, &Updater_Window::T_Avvio_Down_AutoTimer);
    connect(&T_Auto, &QTimer::timeout, this, &Updater_Window::T_AutoTimer);
    connect(&Poll_Timer, &QTimer::timeout, this, &Updater_Window::Poll_Worker);
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this,
            &Updater_Window::Escape_Pressed);

    Since_Start.start();
    FormCreate(parameters);
    Poll_Timer.start();
}

void Updater_Window::Build_Status_Panel()
{
    Panel_Auto->setGeometry(QRect(QPoint(0, 0), AutoClientSize));
    Add_Label(Panel_Auto, Status_Caption(StatusLine::Init), QRect(16, 20, 100, 20), false);
    Add_Label(Panel_Auto, Status_Caption(StatusLine::Firmware), QRect(16, 50, 100, 20), false);
    Add_Label(Panel_Auto, Status_Caption(StatusLine::Project), QRect(16, 80, 100, 20), false);
    LInit = Add_Label(Panel_Auto, QString(), QRect(120, 20, 270, 20), true);
    LFirm = Add_Label(Panel_Auto, QString(), QRect(120, 50, 270, 20), true);
    LProj = Add_Label(Panel_Auto, QString(), QRect(120, 80, 270, 20), true);
    L_Version = Add_Label(Panel_Auto, QStringLiteral("Ver. 1.101"), QRect(300, 2, 98, 16), false);
    L_Version->setAlignment(Qt::AlignRight | Qt::AlignTop);
    Progress_Bar = new QProgressBar(Panel_Auto);
    Progress_Bar->setGeometry(16, 118, 370, 22);
    Progress_Bar->setRange(0, 100);
    Progress_Bar->setValue(0);
    // A bar alone, as technicians know it; no percentage text to lay out at every step.
    Progress_Bar->setTextVisible(false);
    Progress_Bar->setAccessibleName(QStringLiteral("Progress"));
    // Takes the bar's place once a run has ended otherwise than "OK": why, and what to do.
    L_Reason = new QLabel(Panel_Auto);
    L_Reason->setGeometry(16, 110, 370, 48);
    L_Reason->setWordWrap(true);
    L_Reason->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    L_Reason->hide();
    Paint_Status();
}

void Updater_Window::FormCreate(const QStringList& parameters)
{
    Parameters = Parse_Parameters(parameters);
    ModeChosen = Choose_Mode(Parameters);
    Panel_Button = new ServicePanel(Updater, *FProgress, Parameters.HardwareXL,
                                    QCoreApplication::applicationDirPath(), this);
    Panel_Button->setGeometry(0, 0, 441, 225);

    switch (ModeChosen) {
    case StartMode::ReadOnly:
        Show_Auto_Panel(T_Avvio_Down_Auto);
        break;
    case StartMode::Write:
        Show_Auto_Panel(Auto_Start_Timer);
        break;
    case StartMode::Service:
        Panel_Auto->hide();
        setFixedSize(ServiceClientSize);
        break;
    case StartMode::NothingToDo:
        Show_Updater_Message(UpdaterMessage::Error, QStringLiteral("Error!!! No update must do into device."));
        break;
    }
}

void Updater_Window::Show_Auto_Panel(QTimer& startTimer)
{
    Panel_Button->hide();
    setFixedSize(AutoClientSize);
    Progress_Bar->setValue(0);
    startTimer.start();
}

void Updater_Window::showEvent(QShowEvent* event)
{
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    QWidget::showEvent(event);
}

int Updater_Window::Device_Id() const
{
    return Learnt.Device_Id;
}

void Updater_Window::closeEvent(QCloseEvent* event)
{
    Closing = true;  // ends a transfer wait, so that the program can end
    if (Transfer_Wait)
        Transfer_Wait->quit();
    // Nothing more goes to the device once the run is stopped: the step in flight ends at once.
    if (Sequence_Running && Updater.Worker())
        Updater.Worker()->Abort();
    FProgress->close();
    event->accept();
}

void Updater_Window::Auto_Start_Tick()
{
    Auto_Start_Timer.stop();
    Run_Sequence(&AutoSequences::Run_Write);
}

void Updater_Window::T_Avvio_Down_AutoTimer()
{
    T_Avvio_Down_Auto.stop();
    Run_Sequence(&AutoSequences::Run_Read_Only);
}

void Updater_Window::Run_Sequence(void (AutoSequences::*sequence)())
{
    Sequence_Running = true;
    AutoSequences sequences(Parameters, Run_Device_Of_Window, *this, Learnt);
    (sequences.*sequence)();
    Sequence_Running = false;
    Show_Run_End();
    Trace_Status("sequence ends:");
    emit Sequence_Ended();
}

bool Updater_Window::Transfer_Runs() const
{
    const Transfer_Worker* worker = Updater.Worker();
    return Sequence_Running || (worker && worker->State.load() != Transfer_State::Idle);
}

void Updater_Window::Escape_Pressed()
{
    if (!Transfer_Runs())
        close();
}

void Updater_Window::T_AutoTimer()
{
    const Transfer_Worker* worker = Updater.Worker();
    if (!worker) {
        T_Auto.stop();
        return;
    }
    Progress_Bar->setValue(worker->Progress());  // repaints only when the value moved
    emit Transfer_Looked_At();
    Went_Silent = Watch && Watch->Silent(worker->BlockCount.load(), Since_Start.elapsed());
    if (worker->State.load() == Transfer_State::Idle || Went_Silent) {
        T_Auto.stop();
        if (Transfer_Wait)
            Transfer_Wait->quit();
    }
}

void Updater_Window::Poll_Worker()
{
    Panel_Button->Show_Worker_State();
}

void Updater_Window::ShowStatus(int initCode, int firmwareCode, int projectCode)
{
    const StatusCodes earlier = Current;
    Current = {initCode, firmwareCode, projectCode};
    if (Current != earlier) {
        Trace_Status("status:");
        emit Status_Changed();
    }
    Paint_Status();
    QCoreApplication::processEvents();
}

void Updater_Window::Trace_Status(const char* what)
{
    if (LinkTrace* trace = Updater.Tracer())
        trace->Line(what + (QLatin1Char(' ') + Status_Report(Current).join(QStringLiteral(" | "))).toStdString());
}

void Updater_Window::Show_Run_End()
{
    Run_Ended = true;
    Paint_Status();
    const QString why = Reason_Text(Learnt);
    if (All_Phases_Ok(Current) || why.isEmpty())
        return;
    Progress_Bar->hide();
    L_Reason->setText(why);
    L_Reason->show();
}

void Updater_Window::Paint_Status()
{
    Paint_Line(LInit, StatusLine::Init, Current.Init, Run_Ended);
    Paint_Line(LFirm, StatusLine::Firmware, Current.Firmware, Run_Ended);
    Paint_Line(LProj, StatusLine::Project, Current.Project, Run_Ended);
}

void Updater_Window::Set_Progress(int percent)
{
    Progress_Bar->setValue(percent);
}

Updater_Window::Window_Device::Window_Device(Updater_Window& window)
    : Worker_Run_Device(window.Updater)
    , Window(window)
{
}

Port_Opening Updater_Window::Window_Device::Open(const QByteArray& portName)
{
    Window.Panel_Button->CB_ComPort->setCurrentText(Path_Text(portName));
    Window.Panel_Button->Init_Click();
    return Opening();
}

bool Updater_Window::Window_Device::Stop_Asked()
{
    // A close or a termination signal waits among the window's events.
    QCoreApplication::processEvents();
    return Window.Closing;
}

bool Updater_Window::Wait_For_Worker(Silence_Watch* watch)
{
    // The window's events are served while waiting, and nothing runs between them: the progress
    // timer's last tick or the window's close ends the wait.
    Watch = watch;
    Went_Silent = false;
    T_Auto.start();
    if (!Closing) {
        QEventLoop wait;
        Transfer_Wait = &wait;
        wait.exec();
        Transfer_Wait = nullptr;
    }
    Watch = nullptr;
    return !Closing && !Went_Silent;
}

void Updater_Window::Serve_Pause(int milliseconds)
{
    if (ModeChosen == StartMode::Service) {
        Sleep_Milliseconds(milliseconds);
        return;
    }
    if (Closing)
        return;
    QEventLoop wait;
    Transfer_Wait = &wait;  // a close ends the pause
    QTimer::singleShot(milliseconds, &wait, &QEventLoop::quit);
    wait.exec();
    Transfer_Wait = nullptr;
}
