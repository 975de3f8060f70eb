#include "history/csv_line.h"

namespace {

QByteArray Csv_Field(const QString& value)
{
    QByteArray field = value.toUtf8();
    if (field.contains(',') || field.contains('"') || field.contains('\n') || field.contains('\r')) {
        field.replace("\"", "\"\"");
        field = '"' + field + '"';
    }
    return field;
}

}  // namespace

QByteArray Csv_Line(const QStringList& values)
{
    QList<QByteArray> fields;
    for (const QString& value : values)
        fields.append(Csv_Field(value));
    return fields.join(',') + "\r\n";
}

std::optional<QStringList> Parse_Csv_Line(QByteArrayView line)
{
    QStringList fields;
    QByteArray field;
    qsizetype i = 0;
    while (true) {
        field.clear();
        if (i < line.size() && line[i] == '"') {
            // A quoted field ends at a quote that is not doubled, followed by a comma or the line's end.
            for (++i;; ++i) {
                if (i >= line.size())
                    return std::nullopt;
                if (line[i] != '"') {
                    field += line[i];
                } else if (i + 1 < line.size() && line[i + 1] == '"') {
                    field += '"';
                    ++i;
                } else {
                    ++i;
                    break;
                }
            }
            if (i < line.size() && line[i] != ',')
                return std::nullopt;
        } else {
            const qsizetype end = [&] {
                qsizetype comma = i;
                while (comma < line.size() && line[comma] != ',')
                    ++comma;
                return comma;
            }();
            const QByteArrayView text = line.sliced(i, end - i);
            if (text.contains('"'))
                return std::nullopt;
            field = text.toByteArray();
            i = end;
        }
        fields.append(QString::fromUtf8(field));
        if (i >= line.size())
            return fields;
        ++i;  // the comma
    }
}
