/*
 * Turns a program's raw output into progress events in two steps. Progress_Lines::Take joins the
 * arriving bytes into whole lines and holds an unfinished one until a later call completes it.
 * Parse_Progress_Line reads one line as a JSON object and checks the values its event needs. It
 * keeps nothing between calls, so a refused line has no effect on the next.
 */
#include "batch/progress_line.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace {

// A missing key or a value that is no string gives nothing, while an empty string counts as a
// value; callers rely on the difference.
std::optional<QString> Word(const QJsonObject& object, const char* key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

// A byte count: a whole number from 0 up, as JSON carries it in a double.
std::optional<qint64> Count(const QJsonObject& object, const char* key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // The range is tested before the cast, because converting a double too large for qint64 is
    // undefined. Up to 9.0e15, just below 2^53, a double holds whole numbers exactly. A fraction
    // fails the last test: 1.5 casts to 1, which differs.
    if (number < 0 || number > 9.0e15 || number != double(qint64(number)))
        return std::nullopt;
    return qint64(number);
}

bool Status_Words(const QJsonObject& object, Progress_Event* event)
{
    event->Init = Word(object, "init");
    event->Firmware = Word(object, "firmware");
    event->Project = Word(object, "project");
    return event->Init || event->Firmware || event->Project;
}

}  // namespace

std::optional<Progress_Event> Parse_Progress_Line(QByteArrayView line)
{
    if (!line.trimmed().startsWith('{'))
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(line.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QString name = object.value(QLatin1String("event")).toString();
    Progress_Event event;
    if (name == QLatin1String("start")) {
        event.Kind = Progress_Kind::Start;
        event.Port = Word(object, "port").value_or(QString());
        event.Operations = Word(object, "operations").value_or(QString());
        return event;
    }
    if (name == QLatin1String("status")) {
        event.Kind = Progress_Kind::Status;
        return Status_Words(object, &event) ? std::optional(event) : std::nullopt;
    }
    if (name == QLatin1String("device")) {
        // As the result record writes it, a number; its text is taken as well.
        const std::optional<QString> text = Word(object, "device_id");
        const std::optional<qint64> number = Count(object, "device_id");
        if (!text && !number)
            return std::nullopt;
        event.Kind = Progress_Kind::Device;
        event.Device_Id = text ? *text : QString::number(*number);
        return event;
    }
    if (name == QLatin1String("progress")) {
        event.Kind = Progress_Kind::Progress;
        event.Phase = Word(object, "phase").value_or(QString());
        event.Action = Word(object, "action").value_or(QString());
        const std::optional<qint64> done = Count(object, "done"), total = Count(object, "total");
        const bool knownPhase = event.Phase == QLatin1String("firmware") || event.Phase == QLatin1String("project");
        const bool knownAction = event.Action == QLatin1String("write") || event.Action == QLatin1String("read");
        // Refusing more done than total keeps Port_Run::Percent within 0 to 100.
        if (!knownPhase || !knownAction || !done || !total || *done > *total)
            return std::nullopt;
        event.Done = *done;
        event.Total = *total;
        return event;
    }
    if (name == QLatin1String("end")) {
        const std::optional<QString> verdict = Word(object, "verdict");
        if (!verdict || verdict->isEmpty())
            return std::nullopt;
        event.Kind = Progress_Kind::End;
        event.Verdict = *verdict;
        // The result is not needed: an end event stands on its verdict alone, and its status words
        // are optional.
        Status_Words(object, &event);
        return event;
    }
    return std::nullopt;
}

QList<QByteArray> Progress_Lines::Take(QByteArrayView bytes)
{
    QList<QByteArray> lines;
    while (!bytes.isEmpty()) {
        const qsizetype end = bytes.indexOf('\n');
        const QByteArrayView piece = end < 0 ? bytes : bytes.first(end);
        // While skipping, the rest of the long line is passed over and Pending stays empty until
        // the next line end.
        if (!Skipping)
            Pending.append(piece);
        if (Pending.size() > Longest_Line) {
            Pending.clear();
            Skipping = true;
        }
        // Without a line end the piece stays in Pending: "ab" and then "c\r\nd" give the line
        // "abc" and leave "d" waiting.
        if (end < 0)
            break;
        // The '\r' is looked for in the joined line, so it is also removed when it arrived in an
        // earlier piece than its '\n'.
        if (!Skipping)
            lines.append(Pending.endsWith('\r') ? Pending.chopped(1) : Pending);
        Pending.clear();
        Skipping = false;
        bytes = bytes.sliced(end + 1);
    }
    return lines;
}
