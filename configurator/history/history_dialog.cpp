/*
 * Shows the update history of the active configuration in a window and exports it as CSV.
 * FormCreate builds the panels, the table and its model once, but no rows: showEvent loads the
 * history file through the model, and hideEvent lets it go again. Export reads from the same
 * opened file that the table lists, so both end at the same row. Place_Controls holds the layout
 * and runs at construction and on each resize.
 */
#include "history/history_dialog.h"

#include "common/program_values.h"
#include "widgets/dialog_panels.h"
#include "history/history_export.h"
#include "history/history_model.h"
#include "history/history_texts.h"
#include "widgets/lb_button.h"
#include "widgets/message_box.h"
#include "widgets/window_look.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QHideEvent>
#include <QLabel>
#include <QShowEvent>
#include <QTableView>

namespace {
constexpr int Opening_Width = 760;
constexpr int Opening_Height = 420;
constexpr int Table_Top = Title_Panel_Height + 10;
}  // namespace

History_Dialog::History_Dialog(QWidget* parent) : QDialog(parent)
{
    FormCreate();
}

void History_Dialog::FormCreate()
{
    Make_Sizable_Dialog(this);
    const TitlePanel title = Make_Title_Panel(this);
    P_Title = title.P_Title;
    L_SW_Code = title.L_SW_Code;
    L_SW_Desc = title.L_SW_Desc;

    Model = new History_Model(this);
    Table = new QTableView(this);
    Table->setModel(Model);
    Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Tab goes on to the buttons; the arrow keys move between the rows.
    Table->setTabKeyNavigation(false);
    Table->verticalHeader()->hide();
    Table->horizontalHeader()->setStretchLastSection(true);

    const ButtonPanel buttons = Make_Button_Panel(this);
    P_Button = buttons.P_Button;
    Btn_Export = buttons.Btn_OK;
    Btn_Close = buttons.Btn_Cancel;
    connect(Btn_Export, &QPushButton::clicked, this, &History_Dialog::Btn_ExportClick);
    connect(Btn_Close, &QPushButton::clicked, this, &QDialog::reject);

    // Room for two buttons with 40 pixels to spare, and for three button panels' height below
    // Table_Top, so the table keeps some height above the buttons.
    setMinimumSize(2 * Panel_Button_Width + 40, Table_Top + 3 * Button_Panel_Height);
    resize(Opening_Width, Opening_Height);
    // A hidden window gets its resize event only when it is about to be shown, so the first layout
    // is made here.
    Place_Controls();
    Set_Lang();
}

void History_Dialog::Set_Lang()
{
    setWindowTitle(Text(Text_History_Title));
    Set_Label_Text(L_SW_Desc, Text(Text_History_Title));
    // The order must follow the model's five columns. Set_Headers also drops the cached cells, so
    // rows already listed are worded anew.
    Model->Set_Headers({Text(Text_History_Date), Text(Text_History_Run), Text(Text_History_Port),
                        Text(Text_History_Result), Text(Text_History_Details)});
    Table->setAccessibleName(Text(Text_History_Title));
    Btn_Export->setText(Text(Text_History_Export));
    Btn_Close->setText(Text(Text_History_Close));
}

void History_Dialog::Load_History()
{
    const ProgramValues& values = Program_Values();
    // With no project folder the model gets an empty path and lists nothing.
    Model->Open(values.Project_Dir.isEmpty() ? QString() : Join_Path(values.Project_Dir, History_File_Name));
    // Open has already fetched the first rows, so the widths are taken from those; rows fetched
    // later by scrolling do not change them.
    Table->resizeColumnsToContents();
}

// Covers the file as it was at the last Load_History, including rows not yet scrolled to. Once the
// window is hidden the model holds an empty history, and only the header row would be written.
bool History_Dialog::Export_Csv(const QString& path, QString* error) const
{
    return Export_History(Model->File(), path, Program_Values(), error);
}

void History_Dialog::Btn_ExportClick()
{
    // A project folder ending in "/pump" suggests "pump-history.csv" in the home folder.
    const QString suggested
        = Join_Path(QDir::homePath(), QFileInfo(Program_Values().Project_Dir).fileName() + QStringLiteral("-history.csv"));
    const QString path = QFileDialog::getSaveFileName(this, Text(Text_History_Export), suggested,
                                                      QStringLiteral("CSV (*.csv)"));
    if (path.isEmpty())
        return;
    QString error;
    QApplication::setOverrideCursor(Qt::WaitCursor);  // a long history takes seconds
    const bool exported = Export_Csv(path, &error);
    // Restored before any message is shown, or the wait cursor would stay over the message box.
    QApplication::restoreOverrideCursor();
    if (!exported)
        Show_Message(MessageKind::Error, Text(Text_History_Not_Exported) + QLatin1Char('\n') + path + QStringLiteral(": ") + error);
}

void History_Dialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Restoring a minimised window sends a spontaneous show event; loading then would reset the
    // table and lose the place scrolled to.
    if (!event->spontaneous())
        Load_History();
}

// A closed window holds no history file open.
void History_Dialog::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    if (!event->spontaneous())
        Model->Open(QString());
}

void History_Dialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    Place_Controls();
}

// The table keeps its margins to the window's edges; the buttons keep to the right end.
void History_Dialog::Place_Controls()
{
    Place_Sizable_Panels(this, {P_Title, L_SW_Code, L_SW_Desc}, {P_Button, Btn_Export, Btn_Close}, Table, Table_Top, 16);
}
