#pragma once

// The history window's table model.

#include "history/history_reader.h"

#include <QAbstractTableModel>
#include <QCache>
#include <QColor>

#include <memory>

// The rows of a history file for a table, newest first, found a piece at a time from the file's
// end as the table is scrolled to them; only where each row lies is kept, its text is read again
// when it is shown. Every cell shows control characters as visible escapes.
class History_Model : public QAbstractTableModel {
public:
    static constexpr int Columns = 5;  // date, run, port, result, details
    static constexpr int Result_Column = 3;

    explicit History_Model(QObject* parent = nullptr);

    // Lists the history file at `path` as it stands now; an empty path lists nothing.
    void Open(const QString& path);
    const History_File& File() const { return *file; }
    // The headers in the language chosen now; the cells are made anew in it as well.
    void Set_Headers(const QStringList& headers);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    const QStringList* Cells(int row) const;

    std::unique_ptr<History_File> file;
    std::unique_ptr<History_Scan> scan;
    QList<History_Row> rows;  // newest first
    QStringList headers;
    // The texts of rows lately shown, and after them the record's own verdict, whose colour the
    // result is shown in.
    mutable QCache<int, QStringList> cells{2000};
};

// The colour a verdict is shown in: green "OK", red "FAILED", orange for the rest.
QColor Verdict_Colour(const QString& verdict);
