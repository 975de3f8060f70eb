#include "reporting/run_recorder.h"

#include "outputs/result_file.h"
#include "window/updater_window.h"

#include <cstdio>

Run_Recorder::Run_Recorder(const QString& path, const Updater_Window& window) : Path(path), Window(window)
{
    Clock.start();
}

QString Ended_Sequence_Verdict(const Updater_Window& window)
{
    if (window.Closed_Early())
        return Verdict_Interrupted;
    return All_Phases_Ok(window.Status()) ? Verdict_Ok : Verdict_Failed;
}

QString Program_End_Verdict(const Updater_Window& window)
{
    return window.Mode() == StartMode::NothingToDo ? Verdict_Failed : Verdict_Interrupted;
}

void Run_Recorder::Sequence_Ended()
{
    Record(Ended_Sequence_Verdict(Window));
}

void Run_Recorder::Program_Ends()
{
    Record(Program_End_Verdict(Window));
}

void Run_Recorder::Record(const QString& verdict)
{
    if (Path.isEmpty() || Recorded || Window.Mode() == StartMode::Service)
        return;
    Recorded = true;
    const UpdateParameters& parameters = Window.Run_Parameters();
    Run_Result result;
    result.Started = Started;
    result.Port = parameters.PortName;
    result.Adapter_Serial = Adapter_Serial_Of(parameters.PortName);
    result.Operations = Operation_Tokens(parameters);
    result.Hardware_Type = parameters.HardwareXL ? 1 : 0;
    // What the run itself sent: the files may have changed since.
    const Run_Facts& facts = Window.Facts();
    result.Device_Id = facts.Device_Id;
    result.Firmware_File = facts.Firmware_File;
    result.Firmware_Sha256 = facts.Firmware_Sha256;
    result.Image_Sha256 = facts.Image_Sha256;
    const StatusCodes& status = Window.Status();
    result.Status_Lines = Result_Report(status);
    result.Verdict = verdict;
    if (verdict != Verdict_Ok)
        result.Reason = Reason_Word(facts.Reason);
    result.Duration_Ms = Clock.elapsed();
    QString error;
    Record_Lost = !Write_Result_File(Path, Result_Record(result), &error);
    if (Record_Lost)
        std::fprintf(stderr, "serupdate: the result record was not delivered: %s: %s\n", Path.toLocal8Bit().constData(),
                     error.toLocal8Bit().constData());
}
