#pragma once

#include <QDialog>

class History_Model;
class LbButton;
class QLabel;
class QTableView;

// The updates and read-backs of the active configuration, newest first, each with its verdict in
// colour; Export writes them as CSV where the user chooses.
class History_Dialog : public QDialog {
    Q_OBJECT
public:
    explicit History_Dialog(QWidget* parent = nullptr);

    void Set_Lang();
    // Lists the history file of the active configuration as it stands now, newest rows first.
    void Load_History();
    // Writes the listed history, newest first, as CSV to `path`; false with the reason in `error`.
    bool Export_Csv(const QString& path, QString* error) const;

    History_Model* Model;
    QWidget* P_Title;
    QLabel* L_SW_Code;
    QLabel* L_SW_Desc;
    QTableView* Table;
    QWidget* P_Button;
    LbButton* Btn_Export;
    LbButton* Btn_Close;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FormCreate();
    void Place_Controls();
    void Btn_ExportClick();
};
