#include "batch/port_follower.h"

#include "outputs/escaped_text.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// A transfer's progress is printed at every tenth of its length, so that eight ports stay readable.
constexpr int Steps = 10;

QString Status_Text(const QJsonObject& event)
{
    return QStringLiteral("INIT : %1 | FIRMWARE : %2 | PROJECT : %3")
        .arg(event["init"].toString(), event["firmware"].toString(), event["project"].toString());
}

}  // namespace

Port_Follower::Port_Follower(QString port) : Port(std::move(port)) {}

QString Port_Follower::Line(const QString& text) const
{
    return Escaped_Text(Port) + QStringLiteral(": ") + text;
}

QStringList Port_Follower::Take(const QByteArray& line)
{
    const QJsonDocument document = QJsonDocument::fromJson(line);
    if (!document.isObject() || Ended())
        return {};
    const QJsonObject event = document.object();
    const QString kind = event["event"].toString();
    if (kind == QLatin1String("start"))
        return {Line(QStringLiteral("started, serupdate %1, %2").arg(event["pid"].toInteger()).arg(event["operations"].toString()))};
    if (kind == QLatin1String("status")) {
        Status = Status_Text(event);
        return {Line(Status)};
    }
    if (kind == QLatin1String("device")) {
        Device_Id = QString::number(event["device_id"].toInteger());
        return {Line(QStringLiteral("device %1").arg(Device_Id))};
    }
    if (kind == QLatin1String("progress")) {
        const QString transfer = event["phase"].toString() + QLatin1Char(' ') + event["action"].toString();
        const qint64 total = event["total"].toInteger();
        const qint64 done = event["done"].toInteger();
        if (total <= 0)
            return {};
        if (transfer != Transfer || done == 0) {
            Transfer = transfer;
            Tenths_Shown = -1;
        }
        const int tenths = static_cast<int>(done * Steps / total);
        if (tenths == Tenths_Shown)
            return {};
        Tenths_Shown = tenths;
        return {Line(QStringLiteral("%1 %2 %").arg(Transfer).arg(done * 100 / total))};
    }
    if (kind == QLatin1String("end")) {
        Verdict = event["verdict"].toString();
        if (Verdict.isEmpty())
            Verdict = QStringLiteral("FAILED");
        Status = Status_Text(event);
        return {Line(QStringLiteral("ended %1").arg(Verdict))};
    }
    return {};
}

QStringList Port_Follower::Updater_Ended(const QString& why)
{
    if (Ended())
        return {};
    Verdict = QStringLiteral("FAILED");
    return {Line(QStringLiteral("ended FAILED: %1").arg(why))};
}

bool Port_Follower::Ok() const
{
    return Verdict == QLatin1String("OK");
}

QString Port_Follower::Summary(const QString& recordPath) const
{
    QString text = Ended() ? Verdict : QStringLiteral("FAILED");
    if (!Status.isEmpty())
        text += QStringLiteral(", ") + Status;
    if (!Device_Id.isEmpty())
        text += QStringLiteral(", device ") + Device_Id;
    return Line(text + QStringLiteral(", record ") + Escaped_Text(recordPath));
}
