#include "sequences/auto_sequences.h"

#include "sequences/device_identity.h"
#include "sequences/phase_file_check.h"
#include "sequences/readback_files.h"

#include <QDateTime>
#include <QFile>

namespace {
constexpr int SettlePause = 500;  // between the steps of a sequence
constexpr int ProjectArea = 1;
constexpr int FirmwareArea = 0;
constexpr int64_t ProjectImageLength = 300;
}  // namespace

AutoSequences::AutoSequences(const UpdateParameters& parameters, UpdaterDevice& device, SequenceView& view)
    : Parameters(parameters)
    , Device(device)
    , View(view)
{
}

void AutoSequences::Run_Write()
{
    Current = {InitCode::Waiting, Parameters.FirmwareWrite ? PhaseCode::Waiting : PhaseCode::NotUsed,
               Parameters.ProjectWrite ? PhaseCode::Waiting : PhaseCode::NotUsed};
    Show();
    if (Init_And_Check() == Outcome::Stop)
        return;

    if (Parameters.FirmwareWrite) {
        const QString firmwareFile = Parameters.FirmwareFolder
                                     + Firmware_File_Name(Parameters.HardwareXL, Device.Worker()->DeviceId.load());
        if (Run_Phase({FirmwareArea, Firmware_Area_Bytes, firmwareFile, &StatusCodes::Firmware, Firmware_ReadBack_Name})
            == Outcome::Stop)
            return;
    }
    Device.Pause(SettlePause);
    if (Current.Firmware != PhaseCode::NotUsed && Current.Firmware != PhaseCode::Ok)
        return;

    if (Parameters.ProjectWrite) {
        View.Set_Progress(0);
        Run_Phase({ProjectArea, Project_Area_Bytes, Parameters.ProjectFile, &StatusCodes::Project, Project_ReadBack_Name});
    }
}

void AutoSequences::Run_Read_Only()
{
    Current = {InitCode::Waiting, PhaseCode::NotUsed, PhaseCode::Waiting};
    Show();
    if (Init_And_Check() == Outcome::Stop)
        return;

    Dozi_SER& worker = *Device.Worker();
    worker.FileName = Parameters.ProjectFile.toStdString();
    if (worker.StartRead(ProjectArea, ProjectImageLength) != 1) {
        Set(&StatusCodes::Project, PhaseCode::Error);
        return;
    }
    Set(&StatusCodes::Project, PhaseCode::ReadInProgress);
    if (Follow(&StatusCodes::Project) == Outcome::Continue)
        Set(&StatusCodes::Project, PhaseCode::Ok);
}

AutoSequences::Outcome AutoSequences::Init_And_Check()
{
    View.Run_Init(Parameters.PortName);
    if (!View.Run_Identity_Check()) {
        Current = {InitCode::Protection, PhaseCode::FirmwareProtection, PhaseCode::ProjectProtection};
        Show();
        return Outcome::Stop;
    }
    if (Device.Worker()->PortOpened.load() != 1) {
        Set(&StatusCodes::Init, InitCode::DeviceNotFound);
        return Outcome::Stop;
    }
    Set(&StatusCodes::Init, InitCode::Ok);
    Device.Pause(SettlePause);
    // The identity check does not wait for its read, and a slow device may still be answering it:
    // a transfer started now would be refused as busy. The read ends by itself within its tries.
    if (Device.Worker()->State.load(std::memory_order_acquire) != 0 && !View.Follow_Transfer())
        return Outcome::Stop;
    return Outcome::Continue;
}

// Writes the phase's file, reads it back and compares. A phase that fails leaves
// its line at a code other than "OK"; Stop means the sequence cannot go on at all.
AutoSequences::Outcome AutoSequences::Run_Phase(const Phase& phase)
{
    if (const std::optional<int> refused = Refused_File_Code(phase.File, phase.AreaBytes)) {
        Set(phase.Line, *refused);
        return Outcome::Continue;
    }
    Dozi_SER& worker = *Device.Worker();
    worker.FileName = phase.File.toStdString();
    int64_t size = 0;
    if (worker.StartWrite(phase.Area, size) != 1) {
        Set(phase.Line, PhaseCode::Error);
        return Outcome::Continue;
    }
    Set(phase.Line, PhaseCode::WriteInProgress);
    if (Follow(phase.Line) == Outcome::Stop)
        return Outcome::Stop;
    Device.Pause(SettlePause);
    // Also without a read-back asked for: an acknowledgement may be a copy of an earlier one, or a
    // reset banner, and only a read proves that the device holds the file.
    return Read_Back(phase, size);
}

AutoSequences::Outcome AutoSequences::Read_Back(const Phase& phase, int64_t size)
{
    View.Set_Progress(0);
    const QString readBackFile = Create_ReadBack_File(phase.ReadBackName(phase.File, QDateTime::currentDateTime()));
    Dozi_SER& worker = *Device.Worker();
    worker.FileName = readBackFile.toStdString();
    if (readBackFile.isEmpty() || worker.StartRead(phase.Area, size) != 1) {
        if (!readBackFile.isEmpty())
            QFile::remove(readBackFile);
        Set(phase.Line, PhaseCode::Error);
        return Outcome::Continue;
    }
    Set(phase.Line, PhaseCode::ReadInProgress);
    if (Follow(phase.Line) == Outcome::Stop) {
        QFile::remove(readBackFile);  // a partial read-back proves nothing and must not stay behind
        return Outcome::Stop;
    }
    Set(phase.Line, CompareFiles(phase.File, readBackFile) ? PhaseCode::Ok : PhaseCode::ErrorAfterRead);
    return Outcome::Continue;
}

AutoSequences::Outcome AutoSequences::Follow(int StatusCodes::*line)
{
    if (!View.Follow_Transfer()) {
        Device.Worker()->Abort();  // the window is gone: nobody waits for this transfer any more
        return Outcome::Stop;
    }
    // A transfer that ended before its last block (the port was lost, or the file would not take
    // or give its data) has failed, whatever came before.
    const Dozi_SER& worker = *Device.Worker();
    if (worker.PortLost.load() || worker.Address.load() <= worker.LastAddress.load()) {
        Set(line, PhaseCode::Error);
        return Outcome::Stop;
    }
    return Outcome::Continue;
}

void AutoSequences::Set(int StatusCodes::*line, int code)
{
    Current.*line = code;
    Show();
}

void AutoSequences::Show()
{
    View.ShowStatus(Current.Init, Current.Firmware, Current.Project);
}
