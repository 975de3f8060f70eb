#include "batch/batch_dialog.h"

#include "batch/batch_texts.h"
#include "batch/batch_writes.h"
#include "batch/port_table.h"
#include "batch/stop_question.h"
#include "common/program_values.h"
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
#include <QHideEvent>
#include <QLabel>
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
constexpr int Flash_Period_Ms = 250;

QColor Pale(const QColor& colour, int alpha)
{
    QColor pale = colour;
    pale.setAlpha(alpha);
    return pale;
}
}  // namespace

Batch_Dialog::Batch_Dialog(QWidget* parent) : QDialog(parent)
{
    FormCreate();
}

Batch_Dialog::~Batch_Dialog()
{
    // The runs' rows are written while the window can still be told of them.
    Engine->Stop_All();
}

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
    T_Ports = Make_Port_Table(P_Ports);
    column->addWidget(T_Ports);

    const ButtonPanel buttons = Make_Button_Panel(this);
    P_Button = buttons.P_Button;
    Btn_Start = buttons.Btn_OK;
    Btn_Close = buttons.Btn_Cancel;
    connect(Btn_Start, &QPushButton::clicked, this, &Batch_Dialog::Btn_StartClick);
    connect(Btn_Close, &QPushButton::clicked, this, &Batch_Dialog::reject);
    connect(Btn_COM_List, &QPushButton::clicked, this, [this] { update_Ports(); });
    connect(CB_Plug_And_Go, &QCheckBox::toggled, this, [this] { Start_Plugged(); });
    for (QCheckBox* box : {CB_Firmware, CB_Conf})
        connect(box, &QCheckBox::toggled, this, &Batch_Dialog::Show_Writes);
    connect(T_Ports, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (item->column() == Col_Port)
            Enable_Start();
    });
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
    Caption_Port_Table(T_Ports);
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
    const Batch_Settings plan = Plan();
    // The configuration of the opening, which the runs write, whichever is active now.
    L_Writes->setText(
        Writes_Text(QFileInfo(Project_Dir).fileName(), Hardware_Type, plan.Ticked, plan.Master_Dir, plan.Image_Path));
}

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
    const bool allRunning = !ticked.isEmpty() && std::none_of(ticked.begin(), ticked.end(), [this](const QString& path) {
        return Engine->Run_At(path)->May_Start();
    });
    Btn_Start->setEnabled(!allRunning);
    Set_Hint(Btn_Start, allRunning ? Text(Text_Batch_Ports_Running) : QString());
}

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

void Batch_Dialog::update_Ports(bool watching)
{
    QStringList paths;
    for (const Serial_Port& port : EnumPorts()) {
        paths.append(Port_Device_Path(port));
        Known.insert(paths.last(), port);
    }
    Engine->Ports_Listed(paths, watching);
    for (const QString& path : Engine->Ports())
        Show_Port(path);
    Start_Plugged();
}

void Batch_Dialog::Start_Plugged()
{
    if (CB_Plug_And_Go->isChecked() && isVisible())
        Engine->Start_Plugged(Plan());
}

int Batch_Dialog::Row_Of(const QString& devicePath)
{
    const int row = int(Engine->Ports().indexOf(devicePath));
    while (T_Ports->rowCount() <= row)
        Add_Port_Row(T_Ports);
    return row;
}

void Batch_Dialog::Show_Port(const QString& devicePath)
{
    const Port_Run* run = Engine->Run_At(devicePath);
    const int row = Row_Of(devicePath);
    if (!run || row < 0)
        return;
    Show_Port_Row(T_Ports, row, devicePath, Known.value(devicePath), *run);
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
    const Batch_Settings plan = Plan();
    bool started = false;
    for (const QString& path : ticked) {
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
    Flashes.insert(devicePath, Flash_Count);
    Flash_Rows();
    Flash_Timer->start();
}

void Batch_Dialog::Flash_Rows()
{
    for (auto flash = Flashes.begin(); flash != Flashes.end();) {
        const Port_Run* run = Engine->Run_At(flash.key());
        const int row = Row_Of(flash.key());
        const int left = --flash.value();
        const QColor colour = Verdict_Colour(run->Verdict());
        const QBrush shade(Pale(colour, left % 2 == 1 ? 200 : 50));
        for (int col = 0; col < Column_Count; ++col)
            T_Ports->item(row, col)->setBackground(run->Running() ? QBrush() : shade);
        flash = left <= 0 || run->Running() ? Flashes.erase(flash) : std::next(flash);
    }
    if (Flashes.isEmpty())
        Flash_Timer->stop();
}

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
    QDialog::reject();
}

void Batch_Dialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    Project_Dir = Program_Values().Project_Dir;
    if (!Image_Watch->directories().isEmpty())
        Image_Watch->removePaths(Image_Watch->directories());
    if (!Project_Dir.isEmpty())
        Image_Watch->addPath(Join_Path(Project_Dir, QStringLiteral("bin")));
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

void Batch_Dialog::Place_Controls()
{
    Place_Sizable_Panels(this, {P_Title, L_SW_Code, L_SW_Desc}, {P_Button, Btn_Start, Btn_Close}, P_Ports,
                         Content_Top, 16);
}
