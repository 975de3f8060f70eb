#include "reporting/progress_channel.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

// The compact object with "event" put first, so that a person reading the lines sees it at once.
QByteArray Line(const char* event, const QJsonObject& fields)
{
    QByteArray line = QByteArrayLiteral("{\"event\":\"") + event + '"';
    const QByteArray rest = QJsonDocument(fields).toJson(QJsonDocument::Compact);
    if (rest.size() > 2)
        line += ',' + rest.mid(1, rest.size() - 2);
    return line + "}\n";
}

QJsonObject Words(const QStringList& lines)
{
    // The lines read "INIT : OK"; the channel gives the words after the caption.
    const auto word = [&lines](int i) { return lines.at(i).section(QStringLiteral(" : "), 1); };
    return {{QStringLiteral("init"), word(0)}, {QStringLiteral("firmware"), word(1)}, {QStringLiteral("project"), word(2)}};
}

}  // namespace

Progress_Channel::Progress_Channel(Line_Writer write, Milliseconds now) : Write(std::move(write)), Now(std::move(now)) {}

void Progress_Channel::Start(const QString& port, const QString& operations, qint64 pid)
{
    if (Is_Ended)
        return;
    Write(Line("start", {{QStringLiteral("port"), port},
                         {QStringLiteral("operations"), operations},
                         {QStringLiteral("pid"), pid}}));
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
    Write(Line("status", Words(Status_Report(codes))));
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
    Write(Line("device", {{QStringLiteral("device_id"), deviceId}}));
}

void Progress_Channel::Transfer(qint64 done, qint64 total)
{
    if (Is_Ended || Current.Phase.isEmpty() || total <= 0)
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
    QJsonObject fields = Words(Result_Report(codes));
    fields.insert(QStringLiteral("verdict"), verdict);
    Write(Line("end", fields));
    Is_Ended = true;
}

Progress_Channel::Running Progress_Channel::Transfer_Of(const StatusCodes& codes)
{
    const auto action = [](int code) {
        return code == PhaseCode::WriteInProgress ? QStringLiteral("write")
               : code == PhaseCode::ReadInProgress ? QStringLiteral("read")
                                                   : QString();
    };
    if (const QString firmware = action(codes.Firmware); !firmware.isEmpty())
        return {QStringLiteral("firmware"), firmware};
    if (const QString project = action(codes.Project); !project.isEmpty())
        return {QStringLiteral("project"), project};
    return {};
}

void Progress_Channel::Write_Progress()
{
    Written_Done = Done;
    Written_At = Now();
    Write(Line("progress", {{QStringLiteral("phase"), Current.Phase},
                            {QStringLiteral("action"), Current.Action},
                            {QStringLiteral("done"), Done},
                            {QStringLiteral("total"), Total}}));
}

void Progress_Channel::Close_Transfer()
{
    if (!Current.Phase.isEmpty() && Transfer_Told && Done != Written_Done)
        Write_Progress();
}
