/*
 * Keeps the update history as a CSV file with one header row and one row per run.
 * Record_From_Result fills a record from a run's JSON result, and Append_History adds it at the
 * end of the file. Read_History takes the file apart with Csv_Rows and matches the columns to
 * record members by their header names. Members and History_Fields are parallel lists that tie
 * each member to its column name, and both reading and writing rely on their order.
 */
#include "projects/update_history.h"

#include "files/atomic_file.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The members of a record in the order of History_Fields().
QList<QString History_Record::*> Members()
{
    // Position n here must belong to name n in History_Fields. A member added, removed or moved in
    // one list alone would put values under the wrong heading or index past the end in
    // Read_History.
    return {&History_Record::Time,         &History_Record::Kind,          &History_Record::Link,
            &History_Record::Port,         &History_Record::Adapter_Serial, &History_Record::Operations,
            &History_Record::Hardware_Type, &History_Record::Device_Id,     &History_Record::Firmware_File,
            &History_Record::Firmware_Sha256, &History_Record::Image_Sha256, &History_Record::Init,
            &History_Record::Firmware,     &History_Record::Project,       &History_Record::Verdict,
            &History_Record::Duration_S,   &History_Record::Note};
}

QByteArray Csv_Field(const QString& value)
{
    QByteArray field = value.toUtf8();
    // Searching the UTF-8 bytes is sound because these ASCII characters never occur inside a
    // multi-byte sequence.
    if (field.contains(',') || field.contains('"') || field.contains('\n') || field.contains('\r')) {
        // Inner quotes are doubled before the outer ones are added, or the outer ones would be
        // doubled too: say "hi" becomes "say ""hi""".
        field.replace("\"", "\"\"");
        field = '"' + field + '"';
    }
    return field;
}

QByteArray Csv_Row(const QStringList& values)
{
    QList<QByteArray> fields;
    for (const QString& value : values)
        fields.append(Csv_Field(value));
    return fields.join(',') + "\r\n";
}

QByteArray Record_Row(const History_Record& record)
{
    QStringList values;
    for (QString History_Record::*member : Members())
        values.append(record.*member);
    return Csv_Row(values);
}

// The rows of a CSV text; a quoted field may hold commas, quotes and line ends.
QList<QStringList> Csv_Rows(const QByteArray& text)
{
    // A state machine over the bytes: `quoted` tells whether separators count as text, and `any`
    // whether the current row has begun. For example, a,"b ""x""" gives the two fields a and b
    // "x". Fields are decoded from UTF-8 only when complete, so no multi-byte character is split.
    QList<QStringList> rows;
    QStringList row;
    QByteArray field;
    bool quoted = false;
    bool any = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            // A doubled quote stands for one quote in the text; the extra step skips its second
            // half, which would otherwise end the quoted part.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
            // Needed for a row that holds just "", which has no field bytes but is not a blank
            // line.
            any = true;
        } else if (c == ',') {
            row.append(QString::fromUtf8(field));
            field.clear();
            any = true;
        } else if (c == '\n' || c == '\r') {
            // Blank lines give no row. This also handles CR LF: the CR ends the row and the LF
            // then finds nothing begun.
            if (any || !field.isEmpty()) {
                row.append(QString::fromUtf8(field));
                rows.append(row);
            }
            row.clear();
            field.clear();
            any = false;
        } else {
            field += c;
            any = true;
        }
    }
    // The last row counts even if the text ends without a line end.
    if (any || !field.isEmpty()) {
        row.append(QString::fromUtf8(field));
        rows.append(row);
    }
    return rows;
}

// "INIT : OK" gives "OK".
QString Status_Word(const QJsonValue& line)
{
    const QString text = line.toString();
    // In "INIT : OK" the separator is at 4, so the word starts at 4 + 3 = 7. Text without a
    // separator is returned whole, and a missing status entry gives an empty string.
    const qsizetype colon = text.indexOf(QStringLiteral(" : "));
    return colon < 0 ? text : text.mid(colon + 3);
}

}  // namespace

QStringList Status_Lines(const History_Record& record)
{
    // The reverse of Status_Word: puts the labels back in front of the stored words.
    return {QStringLiteral("INIT : ") + record.Init, QStringLiteral("FIRMWARE : ") + record.Firmware,
            QStringLiteral("PROJECT : ") + record.Project};
}

QStringList History_Fields()
{
    return {QStringLiteral("time"),          QStringLiteral("kind"),           QStringLiteral("link"),
            QStringLiteral("port"),          QStringLiteral("adapter_serial"), QStringLiteral("operations"),
            QStringLiteral("hardware_type"), QStringLiteral("device_id"),      QStringLiteral("firmware_file"),
            QStringLiteral("firmware_sha256"), QStringLiteral("image_sha256"), QStringLiteral("init"),
            QStringLiteral("firmware"),      QStringLiteral("project"),        QStringLiteral("verdict"),
            QStringLiteral("duration_s"),    QStringLiteral("note")};
}

// Kind, Link and Note are not set here and keep what the caller put in them. When this returns
// false, the record has not been touched.
bool Record_From_Result(const QByteArray& json, History_Record* record)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonObject result = document.object();
    const QString verdict = result.value(QStringLiteral("verdict")).toString();
    // A verdict is required because Read_History drops rows without one.
    if (verdict.isEmpty())
        return false;
    const QJsonArray status = result.value(QStringLiteral("status")).toArray();
    record->Time = result.value(QStringLiteral("time")).toString();
    record->Port = result.value(QStringLiteral("port")).toString();
    record->Adapter_Serial = result.value(QStringLiteral("adapter_serial")).toString();
    record->Operations = result.value(QStringLiteral("operations")).toString();
    // A missing number still gives text: "0" for the hardware type, "-1" for the device id.
    record->Hardware_Type = QString::number(result.value(QStringLiteral("hardware_type")).toInt());
    record->Device_Id = QString::number(result.value(QStringLiteral("device_id")).toInt(-1));
    record->Firmware_File = result.value(QStringLiteral("firmware_file")).toString();
    record->Firmware_Sha256 = result.value(QStringLiteral("firmware_sha256")).toString();
    record->Image_Sha256 = result.value(QStringLiteral("image_sha256")).toString();
    record->Init = Status_Word(status.at(0));
    record->Firmware = Status_Word(status.at(1));
    record->Project = Status_Word(status.at(2));
    record->Verdict = verdict;
    // Milliseconds become seconds with one decimal: 12345 gives "12.3".
    record->Duration_S = QString::number(result.value(QStringLiteral("duration_ms")).toDouble() / 1000.0, 'f', 1);
    return true;
}

QByteArray History_Csv(const QList<History_Record>& records)
{
    QByteArray text = Csv_Row(History_Fields());
    for (const History_Record& record : records)
        text += Record_Row(record);
    return text;
}

QList<History_Record> Read_History(const QString& path)
{
    QFile file(path);
    // A missing or unreadable file looks the same to the caller as an empty history.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return {};
    QList<QStringList> rows = Csv_Rows(file.readAll());
    if (rows.isEmpty())
        return {};
    // Columns by the header's names, so that a file with more or fewer fields still reads.
    const QStringList header = rows.takeFirst();
    const QStringList fields = History_Fields();
    const QList<QString History_Record::*> members = Members();
    QList<History_Record> records;
    for (const QStringList& row : rows) {
        History_Record record;
        // Stops at the shorter of header and row; members without a cell stay empty, and columns
        // with an unknown name are skipped.
        for (qsizetype column = 0; column < header.size() && column < row.size(); ++column) {
            const qsizetype field = fields.indexOf(header[column]);
            if (field >= 0)
                record.*members[field] = row[column];
        }
        if (!record.Verdict.isEmpty())
            records.append(record);
    }
    return records;
}

bool Append_History(const QString& path, const History_Record& record, QString* error)
{
    // The old rows are kept byte for byte, also fields that a later program may have added.
    QByteArray text;
    // A missing file is the normal start of a new history. One that exists but cannot be opened is
    // an error, so that it is not replaced by a file holding just the new row.
    if (QFileInfo::exists(path)) {
        QFile file(path);
        if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
            if (error)
                *error = QFileInfo(path).isFile() ? file.errorString() : QStringLiteral("not a regular file");
            return false;
        }
        text = file.readAll();
    }
    // A new or blank file gets the header first. Otherwise a last row without its line end is
    // closed, or the new record would run on in the same line.
    if (text.trimmed().isEmpty())
        text = Csv_Row(History_Fields());
    else if (!text.endsWith('\n'))
        text += "\r\n";
    // The whole history is rewritten each time, so a failed write leaves the old file as it was.
    return Write_File_Atomically(path, text + Record_Row(record), error);
}
