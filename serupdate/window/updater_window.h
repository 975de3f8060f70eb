#pragma once

#include "sequences/auto_sequences.h"
#include "sequences/command_line.h"
#include "sequences/status_lines.h"
#include "sequences/updater_device.h"
#include "sequences/worker_run_device.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

class QEventLoop;
class QFrame;
class QLabel;
class QProgressBar;
class ServicePanel;
class Progress_Window;

// The updater's main window. Created with the command-line parameters, it decides the mode: an
// automatic sequence on the status panel, the service panel, or the start-up error message.
class Updater_Window : public QWidget, private SequenceView {
    Q_OBJECT
public:
    // Without a pause function, the automatic sequences pause serving the window, so that a close
    // or a termination signal is acted on at once; the service panel's pauses are plain sleeps.
    explicit Updater_Window(const QStringList& parameters, Pause_Function pause = {}, QWidget* parent = nullptr);

    StartMode Mode() const { return ModeChosen; }
    const StatusCodes& Status() const { return Current; }
    // The parameters as the run uses them (read-back flags without their write cleared).
    const UpdateParameters& Run_Parameters() const { return Parameters; }
    // The identifier the device gave, -1 when none was read.
    int Device_Id() const;
    // What the run has learnt and sent so far.
    const Run_Facts& Facts() const { return Learnt; }
    // A transfer that goes nowhere for this long ends the run (0: never, while a person watches).
    void Set_Silence_Limit(int64_t milliseconds) { Run_Device_Of_Window.Set_Silence_Limit(milliseconds); }
    // Whether the window was closed before its sequence ended.
    bool Closed_Early() const { return Closing; }
    // Whether a sequence runs or the worker moves data: Escape then leaves the window open.
    bool Transfer_Runs() const;
    UpdaterDevice& Device() { return Updater; }
    const UpdaterDevice& Device() const { return Updater; }
    // Status changes, the identity check and the device work of the sequence go to the trace.
    void Set_Trace(LinkTrace* trace) { Updater.Set_Trace(trace); }

    void ShowStatus(int initCode, int firmwareCode, int projectCode) override;

    QFrame* Panel_Auto;
    QLabel* LInit;
    QLabel* LFirm;
    QLabel* LProj;
    QProgressBar* Progress_Bar;
    QLabel* L_Version;
    QLabel* L_Reason;
    ServicePanel* Panel_Button;
    Progress_Window* FProgress;

    QTimer Auto_Start_Timer;
    QTimer T_Avvio_Down_Auto;
    QTimer T_Auto;
    QTimer Poll_Timer;

signals:
    // An automatic sequence has ended (or was abandoned because the window closed).
    void Sequence_Ended();
    // A status line has changed.
    void Status_Changed();
    // The progress timer has looked at the running transfer (also its last look, once it ended).
    void Transfer_Looked_At();

public slots:
    void Auto_Start_Tick();
    void T_Avvio_Down_AutoTimer();
    void T_AutoTimer();
    void Poll_Worker();
    // Escape closes the window, as its close box does, but never cuts a transfer: a stray key
    // during a transfer does nothing.
    void Escape_Pressed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate(const QStringList& parameters);
    void Build_Status_Panel();
    void Show_Auto_Panel(QTimer& startTimer);
    void Run_Sequence(void (AutoSequences::*sequence)());
    void Paint_Status();
    void Show_Run_End();
    void Trace_Status(const char* what);

    void Set_Progress(int percent) override;
    // Serves the window until the worker is idle again, the watch tells silence or the window
    // closes; false in the last two cases.
    bool Wait_For_Worker(Silence_Watch* watch);
    void Serve_Pause(int milliseconds);

    // The worker as the sequences use it: "Init" through the service panel, as the user would.
    class Window_Device : public Worker_Run_Device {
    public:
        explicit Window_Device(Updater_Window& window);
        Port_Opening Open(const QString& portName) override;
        bool Stop_Asked() override;

    private:
        bool Wait_For_Worker(Silence_Watch* watch) override { return Window.Wait_For_Worker(watch); }
        int64_t Now_Ms() override { return Window.Since_Start.elapsed(); }
        Updater_Window& Window;
    };

    UpdateParameters Parameters;
    StartMode ModeChosen = StartMode::Service;
    UpdaterDevice Updater;
    StatusCodes Current;
    bool Closing = false;
    bool Run_Ended = false;
    bool Sequence_Running = false;
    QEventLoop* Transfer_Wait = nullptr;  // while a transfer is followed
    Silence_Watch* Watch = nullptr;       // while a transfer is followed
    bool Went_Silent = false;
    QElapsedTimer Since_Start;
    Run_Facts Learnt;
    Window_Device Run_Device_Of_Window;
};
