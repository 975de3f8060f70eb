#include "sequences/run_recorder.h"

#include "sequences/device_identity.h"
#include "sequences/tf_update.h"

#include <cstdio>

namespace {

QString Operation_Tokens(const UpdateParameters& parameters)
{
    return QStringList{parameters.FirmwareWrite ? QStringLiteral("FW") : QStringLiteral("NO"),
                       parameters.FirmwareReadBack ? QStringLiteral("FR") : QStringLiteral("NO"),
                       parameters.ProjectWrite ? QStringLiteral("PW") : QStringLiteral("NO"),
                       parameters.ProjectReadBack ? QStringLiteral("PR") : QStringLiteral("NO")}
        .join(QLatin1Char(' '));
}

}  // namespace

Run_Recorder::Run_Recorder(const QString& path, const TFUpdate& window) : Path(path), Window(window)
{
    Clock.start();
}

void Run_Recorder::Sequence_Ended()
{
    if (Window.Closed_Early())
        Record(Verdict_Interrupted);
    else
        Record(All_Phases_Ok(Window.Status()) ? Verdict_Ok : Verdict_Failed);
}

void Run_Recorder::Program_Ends()
{
    Record(Window.Mode() == StartMode::NothingToDo ? Verdict_Failed : Verdict_Interrupted);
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
    if (parameters.FirmwareWrite && Window.Status().Firmware != PhaseCode::NotUsed) {
        result.Firmware_File = Firmware_File_Name(parameters.HardwareXL, result.Device_Id);
        result.Firmware_Sha256 = Sha256_Of_File(parameters.FirmwareFolder + result.Firmware_File);
    }
    if (parameters.ProjectWrite || parameters.ProjectReadBack)
        result.Image_Sha256 = Sha256_Of_File(parameters.ProjectFile);
    result.Status_Lines = Status_Report(Window.Status());
    result.Verdict = verdict;
    result.Duration_Ms = Clock.elapsed();
    QString error;
    if (!Write_Result_File(Path, Result_Record(result), &error))
        std::fprintf(stderr, "serupdate: no result record: %s: %s\n", Path.toLocal8Bit().constData(),
                     error.toLocal8Bit().constData());
}
