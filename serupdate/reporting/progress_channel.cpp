#include "reporting/progress_channel.h"

#include "system/path_text.h"

#include <algorithm>

namespace {

// The three lines' words, each as `look` gives it for its code.
void Add_Words(Progress_Event* event, const StatusCodes& codes, StatusLook (*look)(StatusLine, int))
{
    event->Init = look(StatusLine::Init, codes.Init).Text.toStdString();
    event->Firmware = look(StatusLine::Firmware, codes.Firmware).Text.toStdString();
    event->Project = look(StatusLine::Project, codes.Project).Text.toStdString();
}

}  // namespace

Progress_Channel::Progress_Channel(Line_Writer write, Milliseconds now) : Write(std::move(write)), Now(std::move(now)) {}

void Progress_Channel::Start(const QString& port, const QString& operations, qint64 pid)
{
    if (Is_Ended)
        return;
    Write_Line({.Kind = Progress_Kind::Start, .Port = Path_Bytes(port).toStdString(), .Operations = operations.toStdString(), .Pid = pid});
}

void Progress_Channel::Status(const StatusCodes& codes)
{
    if (Is_Ended || (Status_Told && codes == Shown))
        return;
    const Running running = Transfer_Of(codes);
    if (!(running == Current))
        Close_Transfer();
    Status_Told = true;
    Shown = codes;
    Progress_Event status{.Kind = Progress_Kind::Status};
    Add_Words(&status, codes, Status_Look);
    Write_Line(status);
    if (!(running == Current)) {
        Current = running;
        Transfer_Told = false;
        Done = Total = 0;
        Written_Done = -1;
    }
}

void Progress_Channel::Device(int deviceId)
{
    if (Is_Ended || Device_Told)
        return;
    Device_Told = true;
    Write_Line({.Kind = Progress_Kind::Device, .Device_Id = deviceId});
}

void Progress_Channel::Transfer(qint64 done, qint64 total)
{
    if (Is_Ended || Current.Phase.empty() || total <= 0)
        return;
    Total = total;
    if (!Transfer_Told) {
        Transfer_Told = true;  // the first line says where the transfer starts, whatever has moved
        Done = 0;
        Write_Progress();
    }
    Done = std::clamp<qint64>(done, 0, total);
    if (Done == Written_Done)
        return;
    if (Done == Total || Now() - Written_At >= Least_Gap_Ms)
        Write_Progress();
}

void Progress_Channel::End(const QString& verdict, const StatusCodes& codes)
{
    if (Is_Ended)
        return;
    Close_Transfer();
    Progress_Event end{.Kind = Progress_Kind::End, .Verdict = verdict.toStdString()};
    Add_Words(&end, codes, Result_Look);
    Write_Line(end);
    Is_Ended = true;
}

Progress_Channel::Running Progress_Channel::Transfer_Of(const StatusCodes& codes)
{
    const auto action = [](int code) {
        return code == PhaseCode::WriteInProgress ? Progress_Action::Write
               : code == PhaseCode::ReadInProgress ? Progress_Action::Read
                                                   : "";
    };
    if (const std::string firmware = action(codes.Firmware); !firmware.empty())
        return {Progress_Phase::Firmware, firmware};
    if (const std::string project = action(codes.Project); !project.empty())
        return {Progress_Phase::Project, project};
    return {};
}

void Progress_Channel::Write_Progress()
{
    Written_Done = Done;
    Written_At = Now();
    Write_Line({.Kind = Progress_Kind::Progress,
                .Phase = Current.Phase,
                .Action = Current.Action,
                .Done = Done,
                .Total = Total});
}

void Progress_Channel::Write_Line(const Progress_Event& event) const
{
    Write(QByteArray::fromStdString(Progress_Line(event)));
}

void Progress_Channel::Close_Transfer()
{
    if (!Current.Phase.empty() && Transfer_Told && Done != Written_Done)
        Write_Progress();
}
