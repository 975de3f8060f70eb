#include "batch/port_follower.h"

#include "exchange/progress_line.h"
#include "exchange/run_words.h"
#include "exchange/status_words.h"
#include "outputs/escaped_text.h"

namespace {

// A transfer's progress is printed at every tenth of its length, so that eight ports stay readable.
constexpr int Steps = 10;

QString Shown(const std::string& text)
{
    return Escaped_Text(QString::fromStdString(text));
}

QString Status_Line_Shown(Status_Line line, const QString& word)
{
    return QString::fromStdString(Status_Line_Text(line, word.toStdString()));
}

}  // namespace

Port_Follower::Port_Follower(QString port) : Port(std::move(port)) {}

QString Port_Follower::Line(const QString& text) const
{
    return Escaped_Text(Port) + QStringLiteral(": ") + text;
}

QString Port_Follower::Status() const
{
    return QStringList{Status_Line_Shown(Status_Line::Init, Init), Status_Line_Shown(Status_Line::Firmware, Firmware),
                       Status_Line_Shown(Status_Line::Project, Project)}
        .join(QStringLiteral(" | "));
}

QStringList Port_Follower::Take(std::string_view line)
{
    const std::optional<Progress_Event> event = Read_Progress_Line(line);
    if (!event || Ended())
        return {};
    const auto take_words = [this, &event] {
        Status_Told = true;
        Init = event->Init ? Shown(*event->Init) : Init;
        Firmware = event->Firmware ? Shown(*event->Firmware) : Firmware;
        Project = event->Project ? Shown(*event->Project) : Project;
    };
    switch (event->Kind) {
    case Progress_Kind::Start:
        return {Line(QStringLiteral("started, serupdate %1, %2").arg(event->Pid).arg(Shown(event->Operations)))};
    case Progress_Kind::Status:
        take_words();
        return {Line(Status())};
    case Progress_Kind::Device:
        Device_Id = QString::number(event->Device_Id);
        return {Line(QStringLiteral("device %1").arg(Device_Id))};
    case Progress_Kind::Progress: {
        const QString transfer = QString::fromStdString(event->Phase + ' ' + event->Action);
        if (transfer != Transfer || event->Done == 0) {
            Transfer = transfer;
            Tenths_Shown = -1;
        }
        const int tenths = static_cast<int>(event->Done * Steps / event->Total);
        if (tenths == Tenths_Shown)
            return {};
        Tenths_Shown = tenths;
        return {Line(QStringLiteral("%1 %2 %").arg(Transfer).arg(event->Done * 100 / event->Total))};
    }
    case Progress_Kind::End:
        Verdict = QString::fromStdString(event->Verdict);
        take_words();
        return {Line(QStringLiteral("ended %1").arg(Verdict))};
    }
    return {};
}

QStringList Port_Follower::Updater_Ended(const QString& why)
{
    if (Ended())
        return {};
    Verdict = QString::fromLatin1(Verdict_Word::Failed);
    return {Line(QStringLiteral("ended %1: %2").arg(Verdict, why))};
}

bool Port_Follower::Ok() const
{
    return Verdict == QLatin1String(Verdict_Word::Ok);
}

QString Port_Follower::Summary(const QString& recordPath) const
{
    QString text = Ended() ? Verdict : QString::fromLatin1(Verdict_Word::Failed);
    if (Status_Told)
        text += QStringLiteral(", ") + Status();
    if (!Device_Id.isEmpty())
        text += QStringLiteral(", device ") + Device_Id;
    return Line(text + QStringLiteral(", record ") + Escaped_Text(recordPath));
}
