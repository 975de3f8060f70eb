#include "update_dialogs/serial_update_dialog.h"

#include "common/program_values.h"
#include "device_config/image_reader.h"
#include "update_dialogs/port_monitor.h"
#include "update_dialogs/recorded_run.h"
#include "update_dialogs/run_outcome.h"
#include "update_dialogs/serial_ports.h"
#include "widgets/accessible_names.h"
#include "widgets/lb_button.h"
#include "widgets/message_box.h"
#include "widgets/path_combo_box.h"
#include "widgets/window_look.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHideEvent>
#include <QLabel>
#include <QStyle>

Serial_Update_Dialog::Serial_Update_Dialog(QWidget* parent) : Update_Dialog(parent)
{
    FormCreate();
}

void Serial_Update_Dialog::FormCreate()
{
    L_Steps1 = Make_Label(this, 16, 75, LabelLook::Bold_Grey);
    L_Steps2 = Make_Label(this, 36, 93, LabelLook::Grey);
    L_Steps3 = Make_Label(this, 36, 112, LabelLook::Grey);
    L_Steps4 = Make_Label(this, 36, 131, LabelLook::Grey);
    L_Steps5 = Make_Label(this, 36, 176, LabelLook::Grey);
    // The list spans what the refresh button leaves of the row, for port paths as long as they come.
    CB_Com = new PathComboBox(this);
    CB_Com->setEditable(false);
    CB_Com->setGeometry(54, 151, 242, 22);
    L_Steps4->setBuddy(CB_Com);
    Btn_COM_List = Make_Dialog_Button(this, 306, 148, 28, 28);
    Btn_COM_List->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    connect(Btn_COM_List, &QPushButton::clicked, this, &Serial_Update_Dialog::Btn_COM_ListClick);
    Port_Watch = new Port_Monitor(this);
    connect(Port_Watch, &Port_Monitor::Ports_Changed, this, &Serial_Update_Dialog::update_ComPort);

    connect(Btn_Next, &QPushButton::clicked, this, &Serial_Update_Dialog::Btn_NextClick);
    On_Execute([this] { Btn_UpdateClick(); });
    Follow_Write_Box(CB_Firmware, CB_Read_Firm);
    Follow_Write_Box(CB_Conf, CB_Read_Conf);
    Set_Lang();
}

void Serial_Update_Dialog::Set_Lang()
{
    setWindowTitle(Text(73));
    Set_Label_Text(L_SW_Desc, Text(74));
    QLabel* steps[] = {L_Steps1, L_Steps2, L_Steps3, L_Steps4, L_Steps5};
    for (int i = 0; i < 5; ++i)
        Set_Label_Text(steps[i], Text(75 + i));
    Set_Hint(Btn_COM_List, Text(80));
    Name_Drop_Down(CB_Com, Text(78));
    Set_Label_Text(L_Options, Text(81));
    CB_Firmware->setText(Text(82));
    CB_Read_Firm->setText(Text(83));
    CB_Conf->setText(Text(84));
    CB_Read_Conf->setText(Text(85));
    Btn_Cancel->setText(Text(86));
    Btn_Next->setText(Text(87));
    // A read-back's button says what it does.
    Btn_Update->setText(Text(Read_Back() ? 122 : 88));
}

void Serial_Update_Dialog::update_ComPort()
{
    const QStringList wanted = {CB_Com->currentData().toString(), Program_Values().Last_Port};
    CB_Com->clear();
    // The label tells the port and may carry a mark, its hint the device's strings whole; the
    // item's data is the device path that the updater opens.
    QStringList paths;
    for (const Serial_Port& port : EnumPorts()) {
        paths.append(Port_Device_Path(port));
        CB_Com->addItem(Port_Label(port), paths.last());
        CB_Com->setItemData(CB_Com->count() - 1, Port_Label(port, May_Open_Port, -1), Qt::ToolTipRole);
    }
    CB_Com->setCurrentIndex(Port_To_Choose(paths, wanted));
}

void Serial_Update_Dialog::Btn_COM_ListClick()
{
    update_ComPort();
}

QList<QWidget*> Serial_Update_Dialog::First_Step() const
{
    return {L_Steps1, L_Steps2, L_Steps3, L_Steps4, CB_Com, Btn_COM_List, L_Steps5};
}

void Serial_Update_Dialog::FormShow()
{
    setWindowTitle(Text(Read_Back() ? 122 : 73));
    Set_Label_Text(L_SW_Desc, Text(Read_Back() ? 123 : 74));
    Btn_Update->setText(Text(Read_Back() ? 122 : 88));
    // An opening starts from the port of the last update or read-back, not from the one last
    // looked at; from then on the list follows the ports plugged in and pulled out.
    CB_Com->clear();
    update_ComPort();
    Port_Watch->Start();
    Show_First_Step(First_Step());
}

void Serial_Update_Dialog::hideEvent(QHideEvent* event)
{
    Update_Dialog::hideEvent(event);
    // Minimised, the dialog is still open and keeps following the ports.
    if (!event->spontaneous())
        Port_Watch->Stop();
}

QString Serial_Update_Dialog::Chosen_Port()
{
    if (CB_Com->currentText().isEmpty()) {
        Show_Message(MessageKind::Error, Text(89));
        return {};
    }
    return CB_Com->currentData().toString();
}

void Serial_Update_Dialog::Btn_NextClick()
{
    if (Chosen_Port().isEmpty())
        return;
    Show_Second_Step(First_Step());
}

void Serial_Update_Dialog::Btn_UpdateClick()
{
    // Without a port the updater's first parameter would be missing and every other one shifted.
    const QString port = Chosen_Port();
    if (port.isEmpty())
        return;
    ProgramValues& values = Program_Values();
    const QString updater = Join_Path(values.Exe_Dir, QStringLiteral("serupdate"));
    const Operations operations = Read_Back() ? Read_Back_Operations : Serial_Update_Operations(Ticked());
    const QString image = Read_Back() ? Join_Path(values.Download_Dir, QStringLiteral("bank_A.bin"))
                                      : Join_Path(values.Project_Dir, QStringLiteral("bin/bank_A.bin"));
    const Updater_Command command = Serial_Parameter(port, operations, values.Master_Dir, image, Hardware_Type);
    if (!Command_Fits(command) || (Read_Back() && !Prepare_Read_Back(image)))
        return;
    values.Last_Port = port;
    // Taken now: an adapter pulled during the run is gone when the run ends.
    const History_Record record
        = Start_Recorded_Run(updater, command.Parameter,
                             {.Kind = Read_Back() ? QStringLiteral("read-back") : QStringLiteral("update"),
                              .Link = QStringLiteral("serial"),
                              .Port = port,
                              .Operations = Operation_Tokens(operations),
                              .Hardware_Type = Hardware_Type,
                              .Firmware_Path = {},
                              .Image_Path = image,
                              .Adapter_Serial = Adapter_Serial_At(port)});
    // The run's outcome is said before the reader tells what it made of the image.
    Say_Run_Outcome(record);
    if (Read_Back())
        Bin_To_ParGen(image, Hardware_Type);
}
