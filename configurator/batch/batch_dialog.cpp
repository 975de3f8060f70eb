/*
 * Lists the serial ports in a table and runs updates on several of them from one window. The
 * engine holds one run per port, and the table only mirrors it: a new port listing, a run's change
 * and a change of language all end in Show_Port, which rewrites that port's row. A row's index is
 * the port's index in the engine's list. Runs start from the button for the ticked ports or from
 * plug and go, both with the settings that Plan collects at that moment. The configuration folder
 * is taken when the window is shown and kept until it is next opened, so it must be set before
 * anything can start.
 */
#include "batch/batch_dialog.h"

#include "batch/batch_texts.h"
#include "batch/batch_writes.h"
#include "batch/stop_question.h"
#include "common/program_values.h"
#include "common/shown_words.h"
#include "common/visible_text.h"
#include "widgets/dialog_panels.h"
#include "history/history_model.h"
#include "history/history_texts.h"
#include "update_dialogs/port_monitor.h"
#include "update_dialogs/update_dialog.h"
#include "widgets/lb_button.h"
#include "widgets/message_box.h"
#include "widgets/window_look.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QGridLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QLabel>
#include <QPainter>
#include <QStyleOptionProgressBar>
#include <QStyledItemDelegate>
#include <QShowEvent>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// The default size fits a screen of 1024 by 768 with its panel and the window's frame.
constexpr int Opening_Width = 1000;
constexpr int Opening_Height = 600;
constexpr int Content_Top = Title_Panel_Height + 10;
// An ended port's row blinks in its verdict's colour three times, then keeps a pale shade of it
// until its next run.
constexpr int Flash_Count = 6;
// A run's end makes the first of the six steps at once and the timer the other five, so the
// blinking lasts about 1.25 s.
constexpr int Flash_Period_Ms = 250;

QColor Pale(const QColor& colour, int alpha)
{
    QColor pale = colour;
    pale.setAlpha(alpha);
    return pale;
}

// "Configuration, Read" and the like, in the texts of the serial update's operations.
QString Phase_Text(const Port_Run& run)
{
    if (run.Phase().isEmpty())
        return {};
    // Texts 82 and 84 are also the captions of the firmware and configuration boxes. Any phase
    // other than "firmware" is shown as the configuration, and any action other than "read" as a
    // write.
    const int phase = run.Phase() == QLatin1String("firmware") ? 82 : 84;
    const int action = run.Action() == QLatin1String("read") ? Text_Batch_Read : Text_Batch_Write;
    return Text(phase) + QStringLiteral(", ") + Text(action);
}

// Draws a progress cell as a bar, from the percentage in its data; a cell without one stays empty.
class Progress_Delegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Show_Port leaves this value invalid while a run has no percentage. A 0 is valid and
        // draws an empty bar, so the two cases look different.
        const QVariant percent = index.data(Qt::UserRole);
        if (!percent.isValid()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionProgressBar bar;
        bar.rect = option.rect.adjusted(2, 2, -2, -2);
        bar.minimum = 0;
        bar.maximum = 100;
        bar.progress = percent.toInt();
        bar.text = QString::number(bar.progress) + QStringLiteral(" %");
        bar.textVisible = true;
        // Styles take the bar's direction from this flag; without it the bar may be drawn upright.
        bar.state = option.state | QStyle::State_Horizontal;
        // The option may come without a widget; the application's style then draws the bar.
        QStyle* style = option.widget ? option.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ProgressBar, &bar, painter, option.widget);
    }
};
}  // namespace

Batch_Dialog::Batch_Dialog(QWidget* parent) : QDialog(parent)
{
    FormCreate();
}

// The engine is a child object, which the QObject base deletes only after this class's members are
// gone. Its signals lead to slots that use those members, so the runs are stopped here.
Batch_Dialog::~Batch_Dialog()
{
    // The runs' rows are written while the window can still be told of them.
    Engine->Stop_All();
}

// Builds the controls, then the engine and the watchers, and sets the texts last, because Set_Lang
// already walks the engine's ports. No port is listed here; that waits for the show event.
void Batch_Dialog::FormCreate()
{
    Make_Sizable_Dialog(this);
    setModal(false);
    const TitlePanel title = Make_Title_Panel(this);
    P_Title = title.P_Title;
    L_SW_Code = title.L_SW_Code;
    L_SW_Desc = title.L_SW_Desc;

    P_Ports = new QWidget(this);
    auto* column = new QVBoxLayout(P_Ports);
    column->setContentsMargins(0, 0, 0, 0);
    // The operations stand as in the serial update's second step: each read-back under its write.
    auto* options = new QGridLayout;
    L_Options = new QLabel(P_Ports);
    options->addWidget(L_Options, 0, 0, 1, 2);
    // Each entry holds the address of a member pointer, as the loop below creates the boxes
    // themselves. The read-backs are indented by 20 pixels under their writes.
    const struct {
        QCheckBox** box;
        int row, column, indent;
    } places[] = {{&CB_Firmware, 1, 0, 0}, {&CB_Read_Firm, 2, 0, 20}, {&CB_Conf, 1, 1, 0}, {&CB_Read_Conf, 2, 1, 20}};
    for (const auto& place : places) {
        *place.box = new QCheckBox(P_Ports);
        (*place.box)->setChecked(true);
        (*place.box)->setContentsMargins(place.indent, 0, 0, 0);
        options->addWidget(*place.box, place.row, place.column);
    }
    // The boxes are passed by their pointers, so this can only come after the loop that creates
    // them.
    Follow_Write_Box(CB_Firmware, CB_Read_Firm);
    Follow_Write_Box(CB_Conf, CB_Read_Conf);
    options->setColumnStretch(2, 1);
    CB_Plug_And_Go = new QCheckBox(P_Ports);
    options->addWidget(CB_Plug_And_Go, 1, 3);
    Btn_COM_List = Make_Dialog_Button(P_Ports, 0, 0, 28, 28);
    Btn_COM_List->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    options->addWidget(Btn_COM_List, 1, 4);
    column->addLayout(options);
    L_Writes = new QLabel(P_Ports);
    L_Writes->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(L_Writes);
    T_Ports = new QTableWidget(0, Column_Count, P_Ports);
    T_Ports->setEditTriggers(QAbstractItemView::NoEditTriggers);
    T_Ports->setSelectionMode(QAbstractItemView::NoSelection);
    // Tab goes on to the buttons; the arrow keys move between the ports, Space ticks one.
    T_Ports->setTabKeyNavigation(false);
    T_Ports->verticalHeader()->hide();
    // Each column as wide as its texts; the adapter's takes what is left, and cut, keeps both its
    // ends: the product and the serial number.
    QHeaderView* header = T_Ports->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(Col_Adapter, QHeaderView::Stretch);
    // These cells hold a percentage as data and no text, so sizing to contents would follow the
    // heading alone; the bar gets a set width instead.
    header->setSectionResizeMode(Col_Progress, QHeaderView::Fixed);
    T_Ports->setTextElideMode(Qt::ElideMiddle);
    T_Ports->setItemDelegateForColumn(Col_Progress, new Progress_Delegate(T_Ports));
    T_Ports->setColumnWidth(Col_Progress, 90);
    column->addWidget(T_Ports);

    const ButtonPanel buttons = Make_Button_Panel(this);
    P_Button = buttons.P_Button;
    Btn_Start = buttons.Btn_OK;
    Btn_Close = buttons.Btn_Cancel;
    connect(Btn_Start, &QPushButton::clicked, this, &Batch_Dialog::Btn_StartClick);
    connect(Btn_Close, &QPushButton::clicked, this, &Batch_Dialog::reject);
    connect(Btn_COM_List, &QPushButton::clicked, this, [this] { update_Ports(); });
    // Ticking the box starts at once on the ports already listed. Unticking it stops nothing, as
    // Start_Plugged returns when the box is off.
    connect(CB_Plug_And_Go, &QCheckBox::toggled, this, [this] { Start_Plugged(); });
    for (QCheckBox* box : {CB_Firmware, CB_Conf})
        connect(box, &QCheckBox::toggled, this, &Batch_Dialog::Show_Writes);
    // The signal comes for every change of a cell, including the texts Show_Port writes, so only
    // the column with the ticks is followed. Enable_Start must not alter that column itself, or it
    // would call itself again.
    connect(T_Ports, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (item->column() == Col_Port)
            Enable_Start();
    });
    // The folder is watched and not the image file, so an image that does not exist yet is noticed
    // when it appears.
    Image_Watch = new QFileSystemWatcher(this);
    connect(Image_Watch, &QFileSystemWatcher::directoryChanged, this, &Batch_Dialog::Show_Writes);

    Engine = new Batch_Engine(this);
    connect(Engine, &Batch_Engine::Port_Changed, this, &Batch_Dialog::Show_Port);
    connect(Engine, &Batch_Engine::Run_Ended, this, &Batch_Dialog::Run_Ended);
    Port_Watch = new Port_Monitor(this);
    connect(Port_Watch, &Port_Monitor::Ports_Changed, this, [this] { update_Ports(); });
    Flash_Timer = new QTimer(this);
    Flash_Timer->setInterval(Flash_Period_Ms);
    connect(Flash_Timer, &QTimer::timeout, this, &Batch_Dialog::Flash_Rows);

    setMinimumSize(2 * Panel_Button_Width + 40, Content_Top + 4 * Button_Panel_Height);
    resize(Opening_Width, Opening_Height);
    // A hidden window gets its resize event only when it is shown, so the panels are placed once
    // by hand.
    Place_Controls();
    Set_Lang();
}

void Batch_Dialog::Set_Lang()
{
    setWindowTitle(Text(Text_Batch_Title));
    Set_Label_Text(L_SW_Desc, Text(Text_Batch_Description));
    L_Options->setText(Text(81));
    CB_Firmware->setText(Text(82));
    CB_Read_Firm->setText(Text(83));
    CB_Conf->setText(Text(84));
    CB_Read_Conf->setText(Text(85));
    CB_Plug_And_Go->setText(Text(Text_Batch_Plug_And_Go));
    Set_Hint(Btn_COM_List, Text(80));
    // The headings must stand in the order of the Col_ constants, by which the cells are filled.
    T_Ports->setHorizontalHeaderLabels({Text(Text_History_Port), Text(Text_Batch_Adapter), Text(Text_Batch_Device),
                                        Text(Text_Batch_Phase), Text(Text_Batch_Progress), Text(Text_Batch_Init),
                                        Text(82), Text(84), Text(Text_History_Result)});
    T_Ports->setAccessibleName(Text(Text_Batch_Ports));
    Btn_Start->setText(Text(Text_Batch_Start));
    Btn_Close->setText(Text(Text_History_Close));
    // The rows' words and the writes line in the language chosen now.
    for (const QString& path : Engine->Ports())
        Show_Port(path);
    Show_Writes();
    Enable_Start();
}

void Batch_Dialog::Show_Writes()
{
    // The line is built from the same plan that a start uses, so it names the operations and paths
    // the runs would get.
    const Batch_Settings plan = Plan();
    // The configuration of the opening, which the runs write, whichever is active now.
    L_Writes->setText(
        Writes_Text(QFileInfo(Project_Dir).fileName(), Hardware_Type, plan.Ticked, plan.Master_Dir, plan.Image_Path));
}

// A port that was pulled out keeps its tick, as only its flags are cleared, so presence is asked
// as well. Without that, a start would include ports that are not there.
QStringList Batch_Dialog::Ticked_Ports()
{
    QStringList ticked;
    for (const QString& path : Engine->Ports()) {
        if (T_Ports->item(Row_Of(path), Col_Port)->checkState() == Qt::Checked && Engine->Run_At(path)->Present())
            ticked.append(path);
    }
    return ticked;
}

void Batch_Dialog::Enable_Start()
{
    const QStringList ticked = Ticked_Ports();
    // The empty case is tested first because none_of is true for an empty list. With nothing
    // ticked the button stays enabled, so that a click can say so; with three ports ticked and two
    // running it is enabled for the third.
    const bool allRunning = !ticked.isEmpty() && std::none_of(ticked.begin(), ticked.end(), [this](const QString& path) {
        return Engine->Run_At(path)->May_Start();
    });
    Btn_Start->setEnabled(!allRunning);
    Set_Hint(Btn_Start, allRunning ? Text(Text_Batch_Ports_Running) : QString());
}

// Collects the settings anew at each call: the boxes and the program's folders as they are now,
// but the configuration folder of this opening. Without a configuration folder the history path
// stays empty.
Batch_Settings Batch_Dialog::Plan() const
{
    const ProgramValues& values = Program_Values();
    return {.Updater = Join_Path(values.Exe_Dir, QStringLiteral("serupdate")),
            .Master_Dir = values.Master_Dir,
            .Image_Path = Join_Path(Project_Dir, QStringLiteral("bin/bank_A.bin")),
            .Hardware_Type = Hardware_Type,
            .Ticked = Serial_Update_Operations({CB_Firmware->isChecked(), CB_Read_Firm->isChecked(),
                                                CB_Conf->isChecked(), CB_Read_Conf->isChecked()}),
            .History_Path = Project_Dir.isEmpty() ? QString() : Join_Path(Project_Dir, History_File_Name)};
}

// The engine must know the ports before their rows are shown, and plug and go comes last, when
// each port has its run and its row.
void Batch_Dialog::update_Ports(bool watching)
{
    QStringList paths;
    for (const Serial_Port& port : EnumPorts()) {
        paths.append(Port_Device_Path(port));
        // Entries are added or replaced but never removed, so a port that was pulled out can still
        // be shown with its name and adapter.
        Known.insert(paths.last(), port);
    }
    Engine->Ports_Listed(paths, watching);
    for (const QString& path : Engine->Ports())
        Show_Port(path);
    Start_Plugged();
}

void Batch_Dialog::Start_Plugged()
{
    // A closed window starts nothing even with the box ticked. A minimised one still counts as
    // visible, and so does one inside its show event, whose first listing may therefore start
    // runs.
    if (CB_Plug_And_Go->isChecked() && isVisible())
        Engine->Start_Plugged(Plan());
}

// Gives the row of a port, adding rows up to it: with 2 rows and a port at index 4, rows 2, 3 and
// 4 are added. Rows are never removed or moved, so the engine's list must keep its order, or ticks
// would pass to other ports. An unknown path gives -1 and adds nothing.
int Batch_Dialog::Row_Of(const QString& devicePath)
{
    const int row = int(Engine->Ports().indexOf(devicePath));
    while (T_Ports->rowCount() <= row) {
        const int added = T_Ports->rowCount();
        T_Ports->insertRow(added);
        for (int col = 0; col < Column_Count; ++col)
            T_Ports->setItem(added, col, new QTableWidgetItem);
        // An item shows a box only once it has a check state, so the unticked state has to be set
        // explicitly.
        T_Ports->item(added, Col_Port)->setCheckState(Qt::Unchecked);
    }
    return row;
}

// Rewrites the whole row from the run's present state, so it can be called at any time and as
// often as needed. The tick is left alone; it belongs to the user.
void Batch_Dialog::Show_Port(const QString& devicePath)
{
    const Port_Run* run = Engine->Run_At(devicePath);
    const int row = Row_Of(devicePath);
    if (!run || row < 0)
        return;
    const Serial_Port port = Known.value(devicePath);
    QTableWidgetItem* name = T_Ports->item(row, Col_Port);
    name->setText(Visible_Text(port.Name));
    name->setData(Qt::UserRole, devicePath);
    name->setToolTip(Port_Label(port, May_Open_Port, -1));
    // A port pulled out stays listed with its last run, but cannot be ticked until it is back.
    const Qt::ItemFlags flags = run->Present() ? Qt::ItemIsEnabled | Qt::ItemIsUserCheckable : Qt::ItemFlags();
    // The other columns keep at most the enabled flag, so only the first can be ticked, and the
    // whole row is greyed while the port is absent.
    for (int col = 0; col < Column_Count; ++col)
        T_Ports->item(row, col)->setFlags(col == Col_Port ? flags : flags & Qt::ItemIsEnabled);
    QString identity = Port_Identity(port, Shown_Field_Length);
    if (!May_Open_Port(devicePath))
        identity += QStringLiteral(" (no access)");
    T_Ports->item(row, Col_Adapter)->setText(identity);
    T_Ports->item(row, Col_Device)->setText(Visible_Text(run->Device_Id()));
    T_Ports->item(row, Col_Phase)->setText(Phase_Text(*run));
    QTableWidgetItem* progress = T_Ports->item(row, Col_Progress);
    // A negative percentage means that there is none: the invalid value makes the delegate leave
    // the cell empty. The bar is only painted, so the next line gives screen readers the same
    // number as text.
    progress->setData(Qt::UserRole, run->Percent() < 0 ? QVariant() : QVariant(run->Percent()));
    progress->setData(Qt::AccessibleTextRole, run->Percent() < 0 ? Text(Text_Batch_Progress)
                                                                 : QStringLiteral("%1 %2 %").arg(Text(Text_Batch_Progress)).arg(run->Percent()));
    T_Ports->item(row, Col_Init)->setText(Visible_Text(Shown_Status_Word(run->Init())));
    T_Ports->item(row, Col_Firmware)->setText(Visible_Text(Shown_Status_Word(run->Firmware())));
    T_Ports->item(row, Col_Project)->setText(Visible_Text(Shown_Status_Word(run->Project())));
    QTableWidgetItem* result = T_Ports->item(row, Col_Result);
    result->setText(Visible_Text(Shown_Verdict(run->Verdict())));
    result->setForeground(Verdict_Colour(run->Verdict()));
    // What happened and what to do, where the cell has no room for it.
    const QString why = run->Note().isEmpty() ? QString() : Shown_Note(run->Note());
    result->setToolTip(why);
    result->setData(Qt::AccessibleDescriptionRole, why);
    QFont font = result->font();
    font.setBold(!run->Verdict().isEmpty());
    result->setFont(font);
    // A new run wipes the shade that the last verdict left on the row.
    if (run->Running())
        for (int col = 0; col < Column_Count; ++col)
            T_Ports->item(row, col)->setBackground(QBrush());
    // Whether the button is enabled depends on the runs' states, which may just have changed.
    Enable_Start();
}

void Batch_Dialog::Btn_StartClick()
{
    const QStringList ticked = Ticked_Ports();
    if (ticked.isEmpty()) {
        Show_Message(MessageKind::Error, Text(Text_Batch_No_Port));
        return;
    }
    // The image is read for the writes line as the runs start, each with its own copy of it.
    Show_Writes();
    // One plan serves all ports of this click, so they all run the same operations with the same
    // paths.
    const Batch_Settings plan = Plan();
    bool started = false;
    for (const QString& path : ticked) {
        // A ticked port that is still busy is passed over and the others start. If a later start
        // fails, the ports started before it go on running.
        if (!Engine->Run_At(path)->May_Start())
            continue;
        // A path the command line cannot carry is said once, not for every port.
        if (!Engine->Start(path, plan))
            return;
        started = true;
    }
    if (!started)
        Show_Message(MessageKind::Information, Text(Text_Batch_Ports_Running));
}

void Batch_Dialog::Run_Ended(const QString& devicePath, const History_Record&)
{
    QApplication::beep();
    // A port that is still blinking from its last run gets the full count again.
    Flashes.insert(devicePath, Flash_Count);
    // The first step is made at once, so the colour does not wait for the timer. It moves the
    // other blinking rows on by one step as well.
    Flash_Rows();
    Flash_Timer->start();
}

void Batch_Dialog::Flash_Rows()
{
    for (auto flash = Flashes.begin(); flash != Flashes.end();) {
        const Port_Run* run = Engine->Run_At(flash.key());
        const int row = Row_Of(flash.key());
        // From 6 the count goes 5, 4, 3, 2, 1, 0: odd values give the strong shade (alpha 200),
        // even ones the pale one (50). That makes three flashes, and the last step, 0, leaves the
        // pale shade standing.
        const int left = --flash.value();
        const QColor colour = Verdict_Colour(run->Verdict());
        const QBrush shade(Pale(colour, left % 2 == 1 ? 200 : 50));
        for (int col = 0; col < Column_Count; ++col)
            T_Ports->item(row, col)->setBackground(run->Running() ? QBrush() : shade);
        // The loop head has no step of its own, because erase already returns the next entry. A
        // port that runs again loses its shade and its place here, whatever its count.
        flash = left <= 0 || run->Running() ? Flashes.erase(flash) : std::next(flash);
    }
    if (Flashes.isEmpty())
        Flash_Timer->stop();
}

// The Close button, Escape and the window's own close button all come here, as QDialog turns a
// close into a reject. Returning early therefore keeps the window open and its runs going.
void Batch_Dialog::reject()
{
    if (Engine->Running_Count() > 0) {
        QList<QPair<QString, const Port_Run*>> running;
        for (const QString& path : Engine->Ports()) {
            if (Engine->Run_At(path)->Running())
                running.append({Known.value(path).Name, Engine->Run_At(path)});
        }
        if (Show_Message(MessageKind::Confirmation, Stop_Question(running)) != MessageAnswer::Yes)
            return;
        Engine->Stop_All();
    }
    // This hides the window and does not delete it; the hide event then stops the port watch.
    QDialog::reject();
}

void Batch_Dialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous event comes from the window system, as when a minimised window is restored.
    // The configuration must not change then, since runs of this opening may be under way.
    if (event->spontaneous())
        return;
    Project_Dir = Program_Values().Project_Dir;
    // The folder of an earlier opening is dropped first. The test is there because Qt prints a
    // warning when it is given an empty list.
    if (!Image_Watch->directories().isEmpty())
        Image_Watch->removePaths(Image_Watch->directories());
    if (!Project_Dir.isEmpty())
        Image_Watch->addPath(Join_Path(Project_Dir, QStringLiteral("bin")));
    // The folder has to be set by now: with plug and go ticked, this listing can already start
    // runs, which take their image and history paths from it.
    update_Ports(false);
    Show_Writes();
    Port_Watch->Start();
}

void Batch_Dialog::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    // Minimised, the window is still open and keeps following the ports.
    if (!event->spontaneous())
        Port_Watch->Stop();
}

void Batch_Dialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    Place_Controls();
}

// Called at creation and on every resize, so it has to work from the current size alone and give
// the same layout when repeated.
void Batch_Dialog::Place_Controls()
{
    Place_Sizable_Panels(this, {P_Title, L_SW_Code, L_SW_Desc}, {P_Button, Btn_Start, Btn_Close}, P_Ports,
                         Content_Top, 16);
}
