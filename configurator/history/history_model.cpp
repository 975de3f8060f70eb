/*
 * Feeds the history table from a file that is read backwards, so that a long history opens
 * quickly. Open replaces the file and its scan and fetches the first piece; the view then calls
 * canFetchMore and fetchMore as it is scrolled, and each fetch appends older rows at the bottom.
 * Only row positions are kept for good, while the texts live in a bounded cache that Cells refills
 * from the file. The scan refers to the file, so the two are always replaced together.
 */
#include "history/history_model.h"

#include "common/shown_words.h"
#include "common/visible_text.h"
#include "exchange/run_words.h"

#include <QFont>
#include <QTimer>

namespace {

constexpr int Rows_Per_Fetch = 200;

// The details column: what ran, how each line ended, which files.
QString Details(const History_Record& record)
{
    QStringList parts{record.Operations};
    // An empty Init leaves out all three status words. A full record reads like "operations · INIT
    // .., FIRMWARE .., PROJECT .. · file · id 7 · 12.3 s · note", and each part after the first is
    // dropped when empty.
    if (!record.Init.isEmpty())
        parts.append(QStringLiteral("INIT %1, FIRMWARE %2, PROJECT %3")
                         .arg(Shown_Status_Word(record.Init), Shown_Status_Word(record.Firmware),
                              Shown_Status_Word(record.Project)));
    if (!record.Firmware_File.isEmpty())
        parts.append(record.Firmware_File);
    if (!record.Device_Id.isEmpty())
        parts.append(QStringLiteral("id %1").arg(record.Device_Id));
    if (!record.Duration_S.isEmpty())
        parts.append(record.Duration_S + QStringLiteral(" s"));
    if (!record.Note.isEmpty())
        parts.append(record.Note);
    return parts.join(QStringLiteral(" · "));
}

QStringList Cells_Of(const History_Record& record)
{
    const QString port = record.Port + (record.Adapter_Serial.isEmpty()
                                            ? QString()
                                            : QStringLiteral(" (%1)").arg(record.Adapter_Serial));
    QStringList cells{record.Time, record.Kind + QLatin1Char(' ') + record.Link, port, Shown_Verdict(record.Verdict),
                      Details(record)};
    for (QString& cell : cells)
        cell = Visible_Text(cell);
    // Sits at index Columns, past the last shown column. It stays the raw word because
    // Verdict_Colour compares with the fixed words, not with the text shown.
    cells.append(record.Verdict);
    return cells;
}

}  // namespace

QColor Verdict_Colour(const QString& verdict)
{
    if (verdict == QLatin1String(Verdict_Word::Ok))
        return QColor(0, 128, 0);
    if (verdict == QLatin1String(Verdict_Word::Failed))
        return QColor(200, 0, 0);
    // Also reached by a verdict word not known here and by the empty one of a row that can no
    // longer be read.
    return QColor(200, 110, 0);
}

History_Model::History_Model(QObject* parent)
    : QAbstractTableModel(parent), file(std::make_unique<History_File>()), scan(std::make_unique<History_Scan>(*file))
{
}

void History_Model::Open(const QString& path)
{
    beginResetModel();
    // The scan holds a reference to the file, so it goes before the file is replaced.
    scan.reset();
    file = path.isEmpty() ? std::make_unique<History_File>() : std::make_unique<History_File>(path);
    scan = std::make_unique<History_Scan>(*file);
    rows.clear();
    cells.clear();
    endResetModel();
    // Fetched at once, so that the caller finds the first rows in place, for instance to size the
    // columns.
    fetchMore({});
}

void History_Model::Set_Headers(const QStringList& texts)
{
    headers = texts;
    emit headerDataChanged(Qt::Horizontal, 0, Columns - 1);
    // The cached texts hold words in the former language; Cells makes them again from the file
    // when they are next asked for.
    cells.clear();
    if (!rows.isEmpty())
        emit dataChanged(index(0, 0), index(int(rows.size()) - 1, Columns - 1));
}

int History_Model::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows.size());
}

int History_Model::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : Columns;
}

// The cache owns the returned list, and a later insert or clear may delete it, so callers copy
// what they need at once. `row` must be within `rows`; data checks that.
const QStringList* History_Model::Cells(int row) const
{
    if (QStringList* known = cells.object(row))
        return known;
    const std::optional<History_Record> record = file->Record(rows[row]);
    // A row that can no longer be read gets six empty texts, so that the verdict's index exists
    // too.
    auto* texts = new QStringList(record ? Cells_Of(*record) : QStringList(Columns + 1, QString()));
    cells.insert(row, texts);
    return texts;
}

QVariant History_Model::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return Cells(index.row())->at(index.column());
    case Qt::ForegroundRole:
        if (index.column() == Result_Column)
            return Verdict_Colour(Cells(index.row())->at(Columns));
        return {};
    case Qt::FontRole:
        if (index.column() == Result_Column) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    default:
        return {};
    }
}

QVariant History_Model::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < headers.size())
        return headers[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool History_Model::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && !scan->At_Start();
}

void History_Model::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    // Each call moves the scan on towards the header, so no row is found twice.
    const QList<History_Entry> found = scan->Older(Rows_Per_Fetch);
    // If that piece was the last, the delayed call ends at canFetchMore; if the model is destroyed
    // first, the timer does not fire.
    if (found.isEmpty()) {
        // A piece of lines that cannot be read: the next piece follows once the window has had its turn.
        QTimer::singleShot(0, this, [this] { fetchMore({}); });
        return;
    }
    const int first = int(rows.size());
    // The last index is inclusive: 200 rows listed and 200 found announce rows 200 to 399.
    beginInsertRows({}, first, first + int(found.size()) - 1);
    for (const History_Entry& entry : found) {
        rows.append(entry.Row);
        // The record is already parsed here, so caching its texts saves reading the row again when
        // it is shown. Rows are only appended until the next Open, so the row number stays a valid
        // key.
        cells.insert(int(rows.size()) - 1, new QStringList(Cells_Of(entry.Record)));
    }
    endInsertRows();
}
