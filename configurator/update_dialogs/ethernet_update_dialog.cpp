/*
 * Lets the user find a device by ping and then runs netupdate on it, to update it or to read its
 * configuration back. Ping_Click sets Esegui_Ping once the address answers, Next_Click demands
 * that flag before it shows the operations, and Execute_Click builds the command and hands it to
 * Start_Recorded_Run. The address is kept in the four fields and read from them anew at each of
 * these steps. FormShow clears the flag, so each opening needs a new ping.
 */
#include "update_dialogs/ethernet_update_dialog.h"

#include "common/program_values.h"
#include "device_config/image_reader.h"
#include "update_dialogs/recorded_run.h"
#include "update_dialogs/valid_ip.h"
#include "widgets/accessible_names.h"
#include "widgets/lb_button.h"
#include "widgets/message_box.h"
#include "widgets/window_look.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QThread>

namespace {
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds Echo_Timeout{400};
// Checked only after an attempt has ended, so a run may outlast it by one attempt: at about 410 ms
// for each time-out, a silent address gets about 25 attempts.
constexpr milliseconds Ping_Limit{10000};
constexpr int Answers_Wanted = 2;

// The address prompt names the device.
QString Address_Prompt()
{
    return Text(58) + QStringLiteral(" QH20418");
}
}  // namespace

Ethernet_Update_Dialog::Ethernet_Update_Dialog(QWidget* parent) : Update_Dialog(parent), Ping(std::make_unique<Icmp_Echo_Client>())
{
    FormCreate();
}

void Ethernet_Update_Dialog::FormCreate()
{
    L_IP_Address = Make_Label(this, 16, 75, LabelLook::Bold_Grey);
    QLineEdit** fields[] = {&E_IP1, &E_IP2, &E_IP3, &E_IP4};
    // The fields start at 35, 91, 147 and 203 and are 41 wide, which leaves gaps of 15; the dots
    // at 83, 139 and 195 fall into these gaps.
    int left = 35;
    for (QLineEdit** field : fields) {
        *field = new QLineEdit(QStringLiteral("0"), this);
        (*field)->setGeometry(left, 97, 41, 22);
        (*field)->installEventFilter(this);
        left += 56;
    }
    QLabel** dots[] = {&Dot1, &Dot2, &Dot3};
    left = 83;
    for (QLabel** dot : dots) {
        *dot = Make_Label(this, left, 105, LabelLook::Bold_Grey);
        Set_Label_Text(*dot, QStringLiteral("."));
        left += 56;
    }
    L_Ping = Make_Label(this, 16, 136, LabelLook::Bold_Grey);
    Btn_Ping = Make_Dialog_Button(this, 35, 155, 100, 28);
    LPing = Make_Label(this, 151, 163, LabelLook::Bold_Grey);
    connect(Btn_Ping, &QPushButton::clicked, this, &Ethernet_Update_Dialog::Ping_Click);

    connect(Btn_Next, &QPushButton::clicked, this, &Ethernet_Update_Dialog::Next_Click);
    On_Execute([this] { Execute_Click(); });
    // Comes last because it writes to the widgets made above, whose pointers hold nothing usable
    // before.
    Set_Lang();
}

void Ethernet_Update_Dialog::Set_Lang()
{
    setWindowTitle(Text(57));
    Set_Label_Text(L_SW_Desc, Text(57));
    Set_Label_Text(L_IP_Address, Address_Prompt());
    Name_Address_Fields({E_IP1, E_IP2, E_IP3, E_IP4}, Address_Prompt());
    Set_Label_Text(L_Ping, Text(59));
    Btn_Ping->setText(Text(60));
    Btn_Cancel->setText(Text(61));
    Btn_Next->setText(Text(62));
    Set_Label_Text(L_Options, Text(63));
    CB_Firmware->setText(Text(64));
    CB_Read_Firm->setText(Text(65));
    CB_Conf->setText(Text(66));
    CB_Read_Conf->setText(Text(67));
    // A read-back's button says what it does.
    Btn_Update->setText(Text(Read_Back() ? 121 : 68));
}

// Takes ownership and destroys the client used so far. Ping_Click calls the client without a null
// check, so `client` must not be empty.
void Ethernet_Update_Dialog::Set_Echo_Client(std::unique_ptr<Echo_Client> client)
{
    Ping = std::move(client);
}

// FormShow and Next_Click both pass this list on when they change the step, so a widget added to
// the address step belongs here too.
QList<QWidget*> Ethernet_Update_Dialog::First_Step() const
{
    return {L_IP_Address, E_IP1, E_IP2, E_IP3, E_IP4, Dot1, Dot2, Dot3, L_Ping, Btn_Ping, LPing};
}

void Ethernet_Update_Dialog::FormShow()
{
    // The same dialog object may be shown for either mode, so the captions that depend on it are
    // chosen again at every showing.
    setWindowTitle(Text(Read_Back() ? 121 : 57));
    Set_Label_Text(L_SW_Desc, Text(Read_Back() ? 121 : 57));
    Btn_Update->setText(Text(Read_Back() ? 121 : 68));
    Show_First_Step(First_Step());
    Set_Label_Text(LPing, QString());

    QString parts[4];
    // An empty or invalid stored address leaves the fields as they are: "0" after construction, or
    // what was typed at an earlier showing.
    if (!Program_Values().Last_IP.isEmpty() && Valid_IP(Program_Values().Last_IP, parts[0], parts[1], parts[2], parts[3])) {
        QLineEdit* fields[] = {E_IP1, E_IP2, E_IP3, E_IP4};
        for (int i = 0; i < 4; ++i)
            fields[i]->setText(parts[i]);
    }
    Set_Label_Text(L_IP_Address, Address_Prompt());
    Esegui_Ping = false;
}

// "." in the first three fields moves on to the next field instead of being typed.
bool Ethernet_Update_Dialog::eventFilter(QObject* watched, QEvent* event)
{
    // Compares the typed text and not a key code, so the keypad's point counts too where it yields
    // ".".
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->text() == QLatin1String(".")) {
        // The fourth field has no successor, so a "." there goes on to the base class like any
        // other key.
        QWidget* next = watched == E_IP1 ? E_IP2 : watched == E_IP2 ? E_IP3 : watched == E_IP3 ? E_IP4 : nullptr;
        if (next) {
            if (next->isVisible() && next->isEnabled() && next->focusPolicy() != Qt::NoFocus)
                next->setFocus(Qt::TabFocusReason);
            // The key is swallowed even when the next field cannot take the focus, so no "." gets
            // into the first three fields by typing.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

QString Ethernet_Update_Dialog::Typed_Address() const
{
    return QStringList{E_IP1->text(), E_IP2->text(), E_IP3->text(), E_IP4->text()}.join(QLatin1Char('.'));
}

// Leaves `ping_` at 1 or 2 and not at 0, which is what ends the waiting loop in Ping_Click.
void Ethernet_Update_Dialog::PingReply(int receivedBytes)
{
    ping_ = receivedBytes > 0 ? 1 : 2;
}

void Ethernet_Update_Dialog::Show_Ping_Result(int text, const QColor& colour)
{
    Set_Label_Style(LPing, QStringLiteral("color: %1; font-weight: bold;").arg(colour.name()));
    Set_Label_Text(LPing, Text(text));
}

void Ethernet_Update_Dialog::Ping_Click()
{
    Esegui_Ping = false;
    const auto start = Clock::now();
    ping_ = 0;
    const QString host = Typed_Address();
    try {
        int answers = 0;
        for (;;) {
            const auto attempt = Clock::now();
            // Echo blocks for up to Echo_Timeout. The data sent is the address text, which holds
            // at least its three dots, so an answer that carries it back counts more than 0 bytes.
            PingReply(Ping->Echo(host, host.toUtf8(), Echo_Timeout));
            // The window stays usable between attempts.
            do {
                // PingReply has already set `ping_` by now, so this usually runs once: a pause of
                // 10 ms and one round of events for each attempt.
                QThread::msleep(10);
                QApplication::processEvents();
            } while (ping_ == 0 && Clock::now() - attempt <= Echo_Timeout);
            // Time-outs do not reset the count: answer, time-out, answer is a success at the third
            // attempt.
            if (ping_ == 1 && ++answers == Answers_Wanted)
                break;
            if (Clock::now() - start > Ping_Limit)
                break;
        }
    } catch (const Echo_Error&) {
        // The echo could not be sent at all, so the loop is left at once with text 71 instead of
        // trying on until Ping_Limit.
        Esegui_Ping = false;
        Show_Ping_Result(71, QColor(255, 0, 0));
        return;
    }
    // `ping_` holds the outcome of the last attempt, which decides when the loop ended at
    // Ping_Limit.
    if (ping_ == 1) {
        Esegui_Ping = true;
        Show_Ping_Result(69, QColor(0, 128, 0));
    } else {
        Show_Ping_Result(70, QColor(255, 0, 0));
    }
}

void Ethernet_Update_Dialog::Next_Click()
{
    if (!Esegui_Ping) {
        Show_Message(MessageKind::Error, Text(72));
        return;
    }
    Show_Second_Step(First_Step());
    // Stored only once a ping has succeeded; FormShow fills the fields from it at the next
    // opening.
    Program_Values().Last_IP = Typed_Address();
}

QString Ethernet_Update_Dialog::Checked_Address() const
{
    QString parts[4];
    if (!Valid_IP(Typed_Address(), parts[0], parts[1], parts[2], parts[3])) {
        Show_Message(MessageKind::Error, Text(71));
        return {};
    }
    // The decimal numbers that were pinged: netupdate's C library would read "010" as octal 8.
    QStringList numbers;
    // toInt() reads base ten, so a part typed as "010" goes out as "10".
    for (const QString& part : parts)
        numbers.append(QString::number(part.toInt()));
    return numbers.join(QLatin1Char('.'));
}

void Ethernet_Update_Dialog::Execute_Click()
{
    const ProgramValues& values = Program_Values();
    const QString updater = Join_Path(values.Exe_Dir, QStringLiteral("netupdate"));
    if (!Read_Back()) {
        // Typed text must not add or change netupdate's parameters.
        const QString address = Checked_Address();
        // Checked_Address has already shown the error, so an empty address just ends the click.
        if (address.isEmpty())
            return;
        const QString firmware = Join_Path(values.Master_Dir, QStringLiteral("fw_rpeth.sim"));
        const QString image = Join_Path(values.Project_Dir, QStringLiteral("bin/bank_K.bin"));
        const Updater_Command command = Net_Parameter(address, Ticked(), firmware, image);
        if (!Command_Fits(command))
            return;
        // The firmware path is recorded only when the firmware is ticked, so that the history
        // names no file the run did not use.
        Start_Recorded_Run(updater, command.Parameter,
                           {QStringLiteral("update"), QStringLiteral("ethernet"), address, Operation_Tokens(Ticked()),
                            Hardware_Type_Ethernet, Ticked().Firmware ? firmware : QString(), image});
        return;
    }
    // A read-back asks for a successful ping here as well, before anything is prepared or started.
    if (!Esegui_Ping) {
        Show_Message(MessageKind::Error, Text(72));
        return;
    }
    const QString address = Checked_Address();
    if (address.isEmpty())
        return;
    const QString image = Join_Path(values.Download_Dir, QStringLiteral("bank_K.bin"));
    const Updater_Command command
        = Net_Parameter(address, Read_Back_Operations, Join_Path(values.Master_Dir, QStringLiteral("fw_rpm.sim")), image);
    // Prepare_Read_Back runs only for a command that fits; a false from either ends the click with
    // no run started or recorded.
    if (!Command_Fits(command) || !Prepare_Read_Back(image))
        return;
    Start_Recorded_Run(updater, command.Parameter,
                       {QStringLiteral("read-back"), QStringLiteral("ethernet"), address,
                        Operation_Tokens(Read_Back_Operations), Hardware_Type_Ethernet, {}, image});
    // Must follow the run, which returns when netupdate has ended or the wait for it is over,
    // because it works from the image path given to netupdate above.
    Bin_To_ParGen(image, Hardware_Type_Ethernet);
}
