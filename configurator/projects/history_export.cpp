/*
 * Copies a history into a CSV file that a spreadsheet can open, one bounded piece of rows at a
 * time. A scan supplies the records, and a callback passes the encoded lines to the atomic writer.
 */
#include "projects/history_export.h"

#include "files/atomic_file.h"
#include "projects/csv_line.h"
#include "projects/history_reader.h"
#include "common/visible_text.h"

namespace {

constexpr int Rows_Per_Piece = 2000;

QByteArray Export_Line(const QStringList& values)
{
    QStringList fields;
    for (const QString& value : values)
        fields.append(Visible_Text(Spreadsheet_Text(value)));
    return Csv_Line(fields);
}

}  // namespace

QString Spreadsheet_Text(const QString& value)
{
    static const QString Formula_Starts = QStringLiteral("=+-@\t\r");
    return !value.isEmpty() && Formula_Starts.contains(value.front()) ? QLatin1Char('\'') + value : value;
}

bool Export_History(const History_File& file, const QString& path, QString* error)
{
    return Write_File_Atomically(
        path,
        [&](const Piece_Writer& write) {
            if (!write(Export_Line(History_Fields())))
                return;
            for (History_Scan scan(file); !scan.At_Start();) {
                QByteArray piece;
                for (const History_Entry& entry : scan.Older(Rows_Per_Piece))
                    piece += Export_Line(History_Values(entry.Record));
                // A stretch of unreadable lines gives an empty piece and the loop goes on; only
                // reaching the header or a refused write ends it.
                if (!write(piece))
                    return;
            }
        },
        error);
}
