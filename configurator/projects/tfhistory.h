#pragma once

#include "projects/update_history.h"

#include <QDialog>
#include <QList>

class LbButton;
class QLabel;
class QTableWidget;

// The updates and read-backs of the active configuration, newest first, each with its verdict in
// colour; Export writes them as CSV where the user chooses.
class TFHistory : public QDialog {
    Q_OBJECT
public:
    explicit TFHistory(QWidget* parent = nullptr);

    void Set_Lang();
    // Reads the history file of the active configuration and fills the table.
    void Load_History();
    // Writes the listed records, newest first, as CSV to `path`; false with the reason in `error`.
    bool Export_Csv(const QString& path, QString* error) const;

    QList<History_Record> Records;  // newest first, as listed

    QWidget* P_Title;
    QLabel* L_SW_Code;
    QLabel* L_SW_Desc;
    QTableWidget* Table;
    QWidget* P_Button;
    LbButton* Btn_Export;
    LbButton* Btn_Close;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FormCreate();
    void Place_Controls();
    void Btn_ExportClick();
};

// The colour a verdict is shown in: green "OK", red "FAILED", orange for the rest.
QColor Verdict_Colour(const QString& verdict);
