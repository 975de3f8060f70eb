#include "reporting/run_progress.h"

#include "outputs/escaped_text.h"
#include "reporting/run_recorder.h"
#include "window/updater_window.h"

#include <QCoreApplication>

#include <cstdio>

Run_Progress::Run_Progress(const QString& path, const Updater_Window& window) : Window(window), Path(path)
{
    if (path.isEmpty() || Window.Mode() == StartMode::Service)
        return;
    QString error;
    Outlet = Line_Outlet::Open(path, &error);
    if (!Outlet) {
        std::fprintf(stderr, "serupdate: no progress lines: %s: %s\n", path.toLocal8Bit().constData(),
                     error.toLocal8Bit().constData());
        return;
    }
    Clock.start();
    Channel = std::make_unique<Progress_Channel>([this](const QByteArray& line) { Outlet->Write(line); },
                                                 [this] { return Clock.elapsed(); });
    Channel->Start(Window.Run_Parameters().PortName, Operation_Tokens(Window.Run_Parameters()),
                   QCoreApplication::applicationPid());
}

Run_Progress::~Run_Progress() = default;

void Run_Progress::Status_Changed()
{
    if (!Channel)
        return;
    Look_For_Device();
    Channel->Status(Window.Status());
    Transfer_Looked_At();
}

void Run_Progress::Transfer_Looked_At()
{
    const Transfer_Worker* worker = Window.Device().Worker();
    if (!Channel || !worker)
        return;
    Look_For_Device();
    const qint64 start = worker->StartAddress.load();
    Channel->Transfer(qint64{worker->Address.load()} - start, qint64{worker->LastAddress.load()} - start + 1);
}

void Run_Progress::Look_For_Device()
{
    if (Window.Device_Id() != -1)
        Channel->Device(Window.Device_Id());
}

void Run_Progress::Sequence_Ended()
{
    End(Ended_Sequence_Verdict(Window));
}

void Run_Progress::Program_Ends()
{
    End(Program_End_Verdict(Window));
}

void Run_Progress::End(const QString& verdict)
{
    if (!Channel)
        return;
    Look_For_Device();
    if (Channel->Ended())
        return;
    Channel->End(verdict, Window.Status());
    Outlet->Finish();
    if (const QString problem = Outlet->Problem(); !problem.isEmpty())
        std::fprintf(stderr, "serupdate: progress lines cut short: %s: %s\n", Escaped_Text(Path).toLocal8Bit().constData(),
                     problem.toLocal8Bit().constData());
}
