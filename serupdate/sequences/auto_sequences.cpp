#include "sequences/auto_sequences.h"

#include "sequences/device_identity.h"
#include "sequences/phase_file_check.h"
#include "sequences/readback_files.h"
#include "system_helpers/sha256.h"

#include <QFile>

namespace {
constexpr int SettlePause = 500;  // between the steps of a sequence
constexpr int ProjectArea = 1;
constexpr int FirmwareArea = 0;
constexpr int64_t ProjectImageLength = 300;

Run_Reason Reason_Of_Refusal(int code)
{
    return code == PhaseCode::FileNotFound ? Run_Reason::FileMissing : Run_Reason::FileRefused;
}
}  // namespace

AutoSequences::AutoSequences(const UpdateParameters& parameters, Run_Device& device, SequenceView& view,
                             Run_Facts& facts)
    : Parameters(parameters)
    , Device(device)
    , View(view)
    , Facts(facts)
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
        // The firmware of the identifier judged, never of one the worker may hold later.
        Facts.Firmware_File = Firmware_File_Name(Parameters.HardwareXL, Facts.Device_Id);
        if (Run_Phase({FirmwareArea, Firmware_Area_Bytes, Parameters.FirmwareFolder + Facts.Firmware_File,
                       &StatusCodes::Firmware, Firmware_ReadBack_Name, &Run_Facts::Firmware_Sha256})
            == Outcome::Stop)
            return;
    }
    Device.Pause(SettlePause);
    if (Current.Firmware != PhaseCode::NotUsed && Current.Firmware != PhaseCode::Ok)
        return;

    if (Parameters.ProjectWrite) {
        View.Set_Progress(0);
        Run_Phase({ProjectArea, Project_Area_Bytes, Parameters.ProjectFile, &StatusCodes::Project,
                   Project_ReadBack_Name, &Run_Facts::Image_Sha256});
    }
}

void AutoSequences::Run_Read_Only()
{
    Current = {InitCode::Waiting, PhaseCode::NotUsed, PhaseCode::Waiting};
    Show();
    if (Init_And_Check() == Outcome::Stop || !Still_Wanted())
        return;

    if (!Device.Start_Read(ProjectArea, ProjectImageLength, Parameters.ProjectFile)) {
        Fail(&StatusCodes::Project, PhaseCode::Error, Run_Reason::TransferIncomplete);
        return;
    }
    Set(&StatusCodes::Project, PhaseCode::ReadInProgress);
    if (Follow(&StatusCodes::Project) == Outcome::Stop)
        return;
    // Named by the image's own bytes, so that it compares with the hash of the image written.
    QFile image(Parameters.ProjectFile);
    if (image.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = image.read(ProjectImageLength);
        Facts.Image_Sha256 = QString::fromStdString(Sha256_Hex(bytes.constData(), size_t(bytes.size())));
    }
    Set(&StatusCodes::Project, PhaseCode::Ok);
}

AutoSequences::Outcome AutoSequences::Init_And_Check()
{
    if (!Still_Wanted())
        return Outcome::Stop;
    const Port_Opening opening = Device.Open(Parameters.PortName);
    const bool opened = opening == Port_Opening::Opened;
    const Run_Reason notOpen = opening == Port_Opening::In_Use ? Run_Reason::PortBusy : Run_Reason::PortNotOpen;
    if (!Still_Wanted())
        return Outcome::Stop;
    const Identity_Reading reading = Device.Identify(Parameters.HardwareXL);
    if (!Still_Wanted())
        return Outcome::Stop;
    Facts.Device_Id = reading.Id;
    Answered = reading.Answer != IdentityAnswer::None;
    if (!Identity_Accepted(reading, Parameters.HardwareXL)) {
        Current = {InitCode::Protection, PhaseCode::FirmwareProtection, PhaseCode::ProjectProtection};
        Show();
        Facts.Reason = !opened                                         ? notOpen
                       : reading.Answer == IdentityAnswer::Unusable    ? Run_Reason::UnreadableIdentity
                       : reading.Answer == IdentityAnswer::None        ? Run_Reason::NoAnswer
                                                                       : Run_Reason::WrongModel;
        return Outcome::Stop;
    }
    if (!opened) {
        Fail(&StatusCodes::Init, InitCode::DeviceNotFound, notOpen);
        return Outcome::Stop;
    }
    Set(&StatusCodes::Init, InitCode::Ok);
    Device.Pause(SettlePause);
    return Outcome::Continue;
}

// Writes the phase's file, reads it back and compares. A phase that fails leaves
// its line at a code other than "OK"; Stop means the sequence cannot go on at all.
AutoSequences::Outcome AutoSequences::Run_Phase(const Phase& phase)
{
    if (!Still_Wanted())
        return Outcome::Stop;
    if (const std::optional<int> refused = Refused_File_Code(phase.File, phase.AreaBytes)) {
        Fail(phase.Line, *refused, Reason_Of_Refusal(*refused));
        return Outcome::Continue;
    }
    const std::optional<std::vector<uint8_t>> bytes = Read_Phase_File(phase.File, phase.AreaBytes);
    if (!bytes) {
        Fail(phase.Line, PhaseCode::Error, Run_Reason::FileRefused);
        return Outcome::Continue;
    }
    if (!Device.Start_Write(phase.Area, phase.File, *bytes)) {
        Fail(phase.Line, PhaseCode::Error, Run_Reason::TransferIncomplete);
        return Outcome::Continue;
    }
    Facts.*phase.Sha256 = QString::fromStdString(Sha256_Hex(bytes->data(), bytes->size()));
    Set(phase.Line, PhaseCode::WriteInProgress);
    if (Follow(phase.Line) == Outcome::Stop)
        return Outcome::Stop;
    Device.Pause(SettlePause);
    if (!Still_Wanted())
        return Outcome::Stop;
    // Also without a read-back asked for: an acknowledgement may be a copy of an earlier one, or a
    // reset banner, and only a read proves that the device holds the file.
    return Read_Back(phase, *bytes);
}

AutoSequences::Outcome AutoSequences::Read_Back(const Phase& phase, const std::vector<uint8_t>& sent)
{
    View.Set_Progress(0);
    const QString readBackFile = Create_ReadBack_File(phase.ReadBackName(phase.File, QDateTime::currentDateTime()));
    if (readBackFile.isEmpty() || !Device.Start_Read(phase.Area, static_cast<int64_t>(sent.size()), readBackFile)) {
        if (!readBackFile.isEmpty())
            QFile::remove(readBackFile);
        Fail(phase.Line, PhaseCode::Error, Run_Reason::TransferIncomplete);
        return Outcome::Continue;
    }
    Set(phase.Line, PhaseCode::ReadInProgress);
    if (Follow(phase.Line) == Outcome::Stop) {
        QFile::remove(readBackFile);  // a partial read-back proves nothing and must not stay behind
        return Outcome::Stop;
    }
    int64_t difference = 0;
    if (CompareFiles(sent, readBackFile, &difference)) {
        Set(phase.Line, PhaseCode::Ok);
    } else {
        Facts.Difference_Address = Program_Area_Start(phase.Area) + difference;
        Fail(phase.Line, PhaseCode::ErrorAfterRead, Run_Reason::ReadBackDiffers);
    }
    return Outcome::Continue;
}

AutoSequences::Outcome AutoSequences::Follow(int StatusCodes::*line)
{
    switch (Device.Follow()) {
    case Transfer_End::Done: return Outcome::Continue;
    case Transfer_End::Stopped: Facts.Reason = Run_Reason::Stopped; return Outcome::Stop;
    case Transfer_End::PortLost: Fail(line, PhaseCode::Error, Run_Reason::PortLost); return Outcome::Stop;
    case Transfer_End::DeviceSilent:
        Fail(line, PhaseCode::Error, Answered ? Run_Reason::StoppedAnswering : Run_Reason::NoAnswer);
        return Outcome::Stop;
    case Transfer_End::Incomplete: Fail(line, PhaseCode::Error, Run_Reason::TransferIncomplete); return Outcome::Stop;
    }
    return Outcome::Stop;
}

bool AutoSequences::Still_Wanted()
{
    if (!Device.Stop_Asked())
        return true;
    Facts.Reason = Run_Reason::Stopped;
    return false;
}

void AutoSequences::Fail(int StatusCodes::*line, int code, Run_Reason reason)
{
    Facts.Reason = reason;
    Set(line, code);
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
