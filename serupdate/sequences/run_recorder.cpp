#include "sequences/run_recorder.h"

#include "sequences/device_identity.h"
#include "sequences/phase_file_check.h"
#include "sequences/result_file.h"
#include "sequences/tf_update.h"

#include <cstdio>

namespace {

// Whether a phase's line shows that its file went to the device (or came from it): only such a
// file is named by its hash, and a refused one is never read.
bool Phase_Sent_Its_File(int code)
{
    switch (code) {
    // A transfer still in progress counts too, so an interrupted run still names its file by hash.
    case PhaseCode::WriteInProgress:
    case PhaseCode::ReadInProgress:
    case PhaseCode::Ok:
    case PhaseCode::Error:
    case PhaseCode::ErrorAfterRead: return true;
    default: return false;
    }
}

}  // namespace

Run_Recorder::Run_Recorder(const QString& path, const TFUpdate& window) : Path(path), Window(window)
{
    Clock.start();
}

QString Ended_Sequence_Verdict(const TFUpdate& window)
{
    // Closing early outweighs the status codes, even when they all read "OK".
    if (window.Closed_Early())
        return Verdict_Interrupted;
    return All_Phases_Ok(window.Status()) ? Verdict_Ok : Verdict_Failed;
}

QString Program_End_Verdict(const TFUpdate& window)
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
    result.Device_Id = Window.Device_Id();
    const StatusCodes& status = Window.Status();
    if (parameters.FirmwareWrite && status.Firmware != PhaseCode::NotUsed) {
        result.Firmware_File = Firmware_File_Name(parameters.HardwareXL, result.Device_Id);
        if (Phase_Sent_Its_File(status.Firmware))
            result.Firmware_Sha256
                = Sha256_Of_File(parameters.FirmwareFolder + result.Firmware_File, Firmware_Area_Bytes);
    }
    if (Phase_Sent_Its_File(status.Project))
        result.Image_Sha256 = Sha256_Of_File(parameters.ProjectFile, Project_Area_Bytes);
    result.Status_Lines = Result_Report(status);
    result.Verdict = verdict;
    if (verdict != Verdict_Ok)
        result.Reason = Reason;
    result.Duration_Ms = Clock.elapsed();
    QString error;
    Record_Lost = !Write_Result_File(Path, Result_Record(result), &error);
    if (Record_Lost)
        std::fprintf(stderr, "serupdate: the result record was not delivered: %s: %s\n", Path.toLocal8Bit().constData(),
                     error.toLocal8Bit().constData());
}
