/*
 * Converts history records between their forms: the CSV columns, the JSON result of a run and the
 * status lines. History_Fields and History_Members are two parallel lists that define the column
 * order, and both the writing of values and the reading of a file by its header rest on them.
 * Read_History runs a whole file through a backward scan and returns its records in file order.
 */
#include "history/update_history.h"

#include "exchange/status_words.h"
#include "history/history_reader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

QString Word_Of_Line(const QJsonValue& line)
{
    // `word` is only a view, so the text is kept in a local until the word has been copied into a
    // QString. A missing or non-string line counts as empty text.
    const std::string text = line.toString().toStdString();
    const std::string_view word = Status_Line_Word(text);
    return QString::fromUtf8(word.data(), qsizetype(word.size()));
}

QString Status_Line_Of(Status_Line line, const QString& word)
{
    return QString::fromStdString(Status_Line_Text(line, word.toStdString()));
}

}  // namespace

QStringList Status_Lines(const History_Record& record)
{
    return {Status_Line_Of(Status_Line::Init, record.Init), Status_Line_Of(Status_Line::Firmware, record.Firmware),
            Status_Line_Of(Status_Line::Project, record.Project)};
}

// Must stay in step with History_Members, entry by entry: the reader looks a header name up here
// and uses its index there, so "verdict" at index 14 has to meet Verdict at 14. Renaming a field
// makes that column of existing files unknown, and without a known "verdict" column their rows are
// left out.
QStringList History_Fields()
{
    return {QStringLiteral("time"),          QStringLiteral("kind"),           QStringLiteral("link"),
            QStringLiteral("port"),          QStringLiteral("adapter_serial"), QStringLiteral("operations"),
            QStringLiteral("hardware_type"), QStringLiteral("device_id"),      QStringLiteral("firmware_file"),
            QStringLiteral("firmware_sha256"), QStringLiteral("image_sha256"), QStringLiteral("init"),
            QStringLiteral("firmware"),      QStringLiteral("project"),        QStringLiteral("verdict"),
            QStringLiteral("duration_s"),    QStringLiteral("note")};
}

QList<QString History_Record::*> History_Members()
{
    return {&History_Record::Time,         &History_Record::Kind,          &History_Record::Link,
            &History_Record::Port,         &History_Record::Adapter_Serial, &History_Record::Operations,
            &History_Record::Hardware_Type, &History_Record::Device_Id,     &History_Record::Firmware_File,
            &History_Record::Firmware_Sha256, &History_Record::Image_Sha256, &History_Record::Init,
            &History_Record::Firmware,     &History_Record::Project,       &History_Record::Verdict,
            &History_Record::Duration_S,   &History_Record::Note};
}

// Walks the member list, so a field added to both lists is exported without a change here.
QStringList History_Values(const History_Record& record)
{
    QStringList values;
    for (QString History_Record::*member : History_Members())
        values.append(record.*member);
    return values;
}

// Kind and Link are not set, so the caller has to supply them. The checks come before the first
// assignment, so `record` is unchanged when this returns false.
bool Record_From_Result(const QByteArray& json, History_Record* record)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonObject result = document.object();
    const QString verdict = result.value(QStringLiteral("verdict")).toString();
    if (verdict.isEmpty())
        return false;
    const QJsonArray status = result.value(QStringLiteral("status")).toArray();
    record->Time = result.value(QStringLiteral("time")).toString();
    record->Port = result.value(QStringLiteral("port")).toString();
    record->Adapter_Serial = result.value(QStringLiteral("adapter_serial")).toString();
    record->Operations = result.value(QStringLiteral("operations")).toString();
    // A missing or non-numeric type gives "0", while a missing device id below gives "-1", the
    // mark for none read.
    record->Hardware_Type = QString::number(result.value(QStringLiteral("hardware_type")).toInt());
    record->Device_Id = QString::number(result.value(QStringLiteral("device_id")).toInt(-1));
    record->Firmware_File = result.value(QStringLiteral("firmware_file")).toString();
    record->Firmware_Sha256 = result.value(QStringLiteral("firmware_sha256")).toString();
    record->Image_Sha256 = result.value(QStringLiteral("image_sha256")).toString();
    // QJsonArray::at gives an undefined value past the end, so a short or missing status list is
    // read as empty lines rather than failing.
    record->Init = Word_Of_Line(status.at(0));
    record->Firmware = Word_Of_Line(status.at(1));
    record->Project = Word_Of_Line(status.at(2));
    record->Verdict = verdict;
    // Milliseconds become seconds with one decimal: 12345 gives "12.3", and a missing duration
    // gives "0.0".
    record->Duration_S = QString::number(result.value(QStringLiteral("duration_ms")).toDouble() / 1000.0, 'f', 1);
    // Why a run is not OK, in serupdate's fixed words ("port busy"), when it says.
    record->Note = result.value(QStringLiteral("reason")).toString();
    return true;
}

QList<History_Record> Read_History(const QString& path)
{
    const History_File file(path);
    History_Scan scan(file);
    QList<History_Record> records;
    // An empty batch does not end the loop, since a piece may hold nothing but unreadable lines. A
    // missing file is at its start from the outset and gives no records.
    while (!scan.At_Start())
        for (History_Entry& entry : scan.Older(1000))
            records.append(std::move(entry.Record));
    // The scan delivers the newest first; reversing once at the end is cheaper than putting each
    // record in front.
    std::reverse(records.begin(), records.end());
    return records;
}
