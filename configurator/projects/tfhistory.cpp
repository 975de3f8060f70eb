/*
 * Lists the update history of the active configuration in a table and exports it as CSV. Each
 * fresh showing calls Load_History, which reads the file into Records, turns the order round and
 * rebuilds the rows from it. Export_Csv writes the same Records without reading the file again, so
 * the export matches what was last loaded. The controls are placed by Place_Controls, once while
 * building and again on every resize.
 */
#include "projects/tfhistory.h"

#include "common/program_values.h"
#include "files/atomic_file.h"
#include "projects/dialog_panels.h"
#include "projects/history_texts.h"
#include "widgets/lb_button.h"
#include "widgets/message_box.h"
#include "widgets/window_look.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QShowEvent>
#include <QTableWidget>
#include <algorithm>

namespace {
constexpr int Opening_Width = 760;
constexpr int Opening_Height = 420;
// 69 + 10 = 79, which leaves a gap of 10 under the title panel.
constexpr int Table_Top = Title_Panel_Height + 10;
// Must agree with the header labels in Set_Lang and the cells in Load_History, where the verdict
// has index 3.
constexpr int Columns = 5;

// The details column: what ran, how each line ended, which files.
QString Details(const History_Record& record)
{
    // Parts that are empty in the record are left out, so a full entry reads like "INIT OK,
    // FIRMWARE OK, PROJECT OK · app.bin · id 7 · 12.3 s" after the operations.
    QStringList parts{record.Operations};
    // Init stands for all three status words here: if it is empty, the other two are not shown
    // either. The three-argument arg() fills the places in one pass, so a "%2" inside a value is
    // not replaced.
    if (!record.Init.isEmpty())
        parts.append(QStringLiteral("INIT %1, FIRMWARE %2, PROJECT %3").arg(record.Init, record.Firmware, record.Project));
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
}  // namespace

QColor Verdict_Colour(const QString& verdict)
{
    if (verdict == QLatin1String("OK"))
        return QColor(0, 128, 0);
    if (verdict == QLatin1String("FAILED"))
        return QColor(200, 0, 0);
    // Anything but the exact, case-sensitive words "OK" and "FAILED" ends here, an empty verdict
    // included.
    return QColor(200, 110, 0);
}

TFHistory::TFHistory(QWidget* parent) : QDialog(parent)
{
    FormCreate();
}

void TFHistory::FormCreate()
{
    Make_Sizable_Dialog(this);
    const TitlePanel title = Make_Title_Panel(this);
    P_Title = title.P_Title;
    L_SW_Code = title.L_SW_Code;
    L_SW_Desc = title.L_SW_Desc;

    Table = new QTableWidget(0, Columns, this);
    Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Table->setSelectionBehavior(QAbstractItemView::SelectRows);
    Table->verticalHeader()->hide();
    Table->horizontalHeader()->setStretchLastSection(true);

    const ButtonPanel buttons = Make_Button_Panel(this);
    P_Button = buttons.P_Button;
    // The shared panel's OK button serves as Export here. It is not connected to accept, so the
    // dialog stays open after an export.
    Btn_Export = buttons.Btn_OK;
    Btn_Close = buttons.Btn_Cancel;
    connect(Btn_Export, &QPushButton::clicked, this, &TFHistory::Btn_ExportClick);
    connect(Btn_Close, &QPushButton::clicked, this, &QDialog::reject);

    // 2 * 110 + 40 = 260 wide and 79 + 3 * 40 = 199 high.
    setMinimumSize(2 * Panel_Button_Width + 40, Table_Top + 3 * Button_Panel_Height);
    resize(Opening_Width, Opening_Height);
    // A hidden window gets its resize event only when it is shown, so the first placing is done by
    // hand.
    Place_Controls();
    Set_Lang();
}

void TFHistory::Set_Lang()
{
    setWindowTitle(Text(Text_History_Title));
    Set_Label_Text(L_SW_Desc, Text(Text_History_Title));
    Table->setHorizontalHeaderLabels({Text(Text_History_Date), Text(Text_History_Run), Text(Text_History_Port),
                                      Text(Text_History_Result), Text(Text_History_Details)});
    Table->setAccessibleName(Text(Text_History_Title));
    Btn_Export->setText(Text(Text_History_Export));
    Btn_Close->setText(Text(Text_History_Close));
}

void TFHistory::Load_History()
{
    const ProgramValues& values = UComon();
    // Without an active configuration the list is empty; joining an empty folder with the file
    // name would point somewhere else.
    Records = values.Project_Dir.isEmpty() ? QList<History_Record>()
                                           : Read_History(Join_Path(values.Project_Dir, History_File_Name));
    // Append_History adds at the end of the file, so the newest record is the last one read.
    std::reverse(Records.begin(), Records.end());
    // Also drops surplus rows from an earlier load; setItem below replaces the items in rows that
    // remain, and the table owns and deletes them.
    Table->setRowCount(int(Records.size()));
    for (int row = 0; row < Records.size(); ++row) {
        const History_Record& record = Records[row];
        const QString cells[Columns] = {record.Time, record.Kind + QLatin1Char(' ') + record.Link,
                                        record.Port + (record.Adapter_Serial.isEmpty()
                                                           ? QString()
                                                           : QStringLiteral(" (%1)").arg(record.Adapter_Serial)),
                                        record.Verdict, Details(record)};
        for (int column = 0; column < Columns; ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            item->setToolTip(cells[column]);
            Table->setItem(row, column, item);
        }
        QTableWidgetItem* verdict = Table->item(row, 3);
        verdict->setForeground(Verdict_Colour(record.Verdict));
        QFont bold = verdict->font();
        bold.setBold(true);
        verdict->setFont(bold);
    }
    // Needs the filled cells, as the widths come from their contents.
    Table->resizeColumnsToContents();
}

bool TFHistory::Export_Csv(const QString& path, QString* error) const
{
    return Write_File_Atomically(path, History_Csv(Records), error);
}

void TFHistory::Btn_ExportClick()
{
    // The last part of the project folder gives the name: a folder ending in "/Pump" suggests
    // "Pump-history.csv" in the home folder.
    const QString suggested
        = Join_Path(QDir::homePath(), QFileInfo(UComon().Project_Dir).fileName() + QStringLiteral("-history.csv"));
    const QString path = QFileDialog::getSaveFileName(this, Text(Text_History_Export), suggested,
                                                      QStringLiteral("CSV (*.csv)"));
    // An empty path means that the user cancelled, which is no error.
    if (path.isEmpty())
        return;
    QString error;
    if (!Export_Csv(path, &error))
        Show_Message(MessageKind::Error, Text(Text_History_Not_Exported) + QLatin1Char('\n') + path + QStringLiteral(": ") + error);
}

void TFHistory::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, such as a restore from the task bar,
    // and do not reload the list.
    if (!event->spontaneous())
        Load_History();
}

void TFHistory::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    Place_Controls();
}

// The table keeps its margins to the window's edges; the buttons keep to the right end.
void TFHistory::Place_Controls()
{
    Place_Sizable_Panels(this, {P_Title, L_SW_Code, L_SW_Desc}, {P_Button, Btn_Export, Btn_Close}, Table, Table_Top, 16);
}
