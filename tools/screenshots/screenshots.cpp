// screenshots OUTPUT_FOLDER: grabs the configurator's windows, offscreen, in a throw-away
// workspace, and saves each as a PNG picture. The serial ports are simulated with umockdev: the
// program starts itself again under umockdev-wrapper when it runs without it.
#include "batch/batch_dialog.h"
#include "common/program_values.h"
#include "loopback_http_server.h"
#include "options/options_dialog.h"
#include "history/update_history.h"
#include "shell/configurator_windows.h"
#include "sim_device.h"
#include "usb_bed.h"
#include "widgets/lb_button.h"

#include <QApplication>
#include <QCheckBox>
#include <QTableWidget>
#include <QComboBox>
#include <QAbstractItemView>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QTabWidget>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>
#include <unistd.h>

namespace {
// Shows `window`, lets `prepare` fill it as a user would, and saves its picture.
bool Save(QWidget& window, const QString& folder, const QString& name, const std::function<void()>& prepare = {})
{
    window.show();
    if (prepare)
        prepare();
    QApplication::processEvents();
    const QString path = QDir(folder).filePath(name);
    const bool saved = window.grab().save(path);
    std::printf("%s %s\n", saved ? "wrote" : "FAILED", qPrintable(path));
    window.hide();
    return saved;
}

// Saves `window` with the list of `list` open over it, as the user sees it when choosing.
bool Save_With_List_Open(QWidget& window, QComboBox* list, const QString& folder, const QString& name)
{
    window.show();
    list->showPopup();
    QApplication::processEvents();
    QPixmap picture = window.grab();
    QWidget* popup = list->view()->window();
    {
        QPainter painter(&picture);
        painter.drawPixmap(window.mapFromGlobal(popup->mapToGlobal(QPoint(0, 0))), popup->grab());
    }
    list->hidePopup();
    const QString path = QDir(folder).filePath(name);
    const bool saved = picture.save(path);
    std::printf("%s %s\n", saved ? "wrote" : "FAILED", qPrintable(path));
    window.hide();
    return saved;
}

// Lets the dialog's monitor hear of a plugged adapter; true once the list has `count` entries.
bool Wait_For_Entries(QComboBox* list, int count)
{
    const QDeadlineTimer deadline(2000);
    while (list->count() != count && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    return list->count() == count;
}
// The batch window with three adapters (the two plugged in before and one more), each with a
// simulated device behind it, written by the real serupdate beside this program: one has ended,
// one is pulled out in the middle of its run, and a slow one is still going.
bool Save_Batch(ConfiguratorWindows& windows, Usb_Bed& bed, const QString& output)
{
    ProgramValues& values = Program_Values();
    values.Exe_Dir = QCoreApplication::applicationDirPath();
    qputenv("BIN_DIR", values.Exe_Dir.toLocal8Bit());
    QFile image(Join_Path(values.Project_Dir, QStringLiteral("bin/bank_A.bin")));
    if (!image.open(QIODevice::WriteOnly) || image.write(QByteArray(300, '\0')) != 300)
        return false;
    image.close();
    const Usb_Adapter adapters[] = {
        {},
        {.Bus_Port = "1-3", .Tty = "ttyUSB1", .Serial = "FT4XK2QZ", .Product = "USB-RS485 Cable"},
        {.Bus_Port = "1-4", .Tty = "ttyUSB2", .Serial = "A10KQ7RD", .Product = "FT232R USB UART"},
    };
    std::vector<std::unique_ptr<SimDevice>> devices;
    for (const Usb_Adapter& adapter : adapters) {
        bed.Pull(adapter);
        devices.push_back(std::make_unique<SimDevice>(
            std::vector<std::string>{"--id", std::to_string(40 + devices.size()), "--delay",
                                     &adapter == &adapters[1] ? "400" : "2"}));
        bed.Plug(adapter, devices.back()->Port());
    }
    Batch_Dialog& batch = windows.FBatch;
    batch.Hardware_Type = 0;
    batch.show();
    batch.CB_Firmware->setChecked(false);
    batch.CB_Plug_And_Go->setChecked(true);
    for (int row = 0; row < batch.T_Ports->rowCount(); ++row)
        if (batch.T_Ports->item(row, Batch_Dialog::Col_Port)->text().startsWith(QLatin1String("ttyUSB")))
            batch.T_Ports->item(row, Batch_Dialog::Col_Port)->setCheckState(Qt::Checked);
    batch.Btn_Start->click();
    const auto result = [&](const char* path) { return batch.Engine->Run_At(QString::fromLatin1(path)); };
    const QDeadlineTimer deadline(60000);
    const auto wait_for = [&](const std::function<bool()>& state) {
        while (!state() && !deadline.hasExpired())
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        return state();
    };
    bool ok = wait_for([&] { return devices[2]->Counted().Requests > 0; });
    bed.Pull(adapters[2]);
    devices[2].reset();
    ok &= wait_for([&] {
        return result("/dev/ttyUSB0")->Verdict() == QLatin1String("OK") && result("/dev/ttyUSB2")->Now() == Port_Run::State::Ended;
    });
    // The rows that ended have done flashing.
    const QDeadlineTimer flashed(2000);
    while (!flashed.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    const QString path = QDir(output).filePath(QStringLiteral("configurator-batch.png"));
    ok &= batch.grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    batch.Engine->Stop_All();
    batch.hide();
    for (const Usb_Adapter& adapter : adapters)
        bed.Pull(adapter);
    return ok;
}
}  // namespace

int main(int argc, char** argv)
{
    if (!Usb_Bed::Preloaded()) {
        std::vector<char*> words{const_cast<char*>("umockdev-wrapper")};
        words.insert(words.end(), argv, argv + argc);
        words.push_back(nullptr);
        ::execvp(words[0], words.data());
        std::perror("screenshots: umockdev-wrapper");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: screenshots OUTPUT_FOLDER\n");
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(output);
    QTemporaryDir workspace;
    // The shipped language files and flags, which the build lays beside this program.
    const QString languages = QCoreApplication::applicationDirPath() + QStringLiteral("/LANGUAGE");
    QDir().mkpath(workspace.filePath(QStringLiteral("LANGUAGE")));
    for (const QString& name : QDir(languages).entryList(QDir::Files))
        QFile::copy(languages + '/' + name, workspace.filePath(QStringLiteral("LANGUAGE/") + name));
    // The version check asks a server of our own on 127.0.0.1, which offers a newer version.
    Loopback_Http_Server server;
    server.Answer(Http_Answer::Body("VER. 2.006"));

    ConfiguratorWindows windows(workspace.path());
    // After the windows are made, so that they show the maker's address of the build.
    qputenv("MAKER_WEB_SERVER", QByteArray::fromStdString(server.Host_And_Port()));
    bool ok = Save(windows.FVeldrinoFirmWare, output, "configurator-main.png");
    ok &= Save(windows.FNew_Project, output, "configurator-new-configuration.png",
               [&] { windows.FNew_Project.E_New_Proj->setText(QStringLiteral("Plant1")); });

    ProgramValues& values = Program_Values();
    for (const char* name : {"Alpha", "Plant1", "Zeta"})
        QDir(values.Projects_Dir).mkpath(QString::fromLatin1(name) + QStringLiteral("/bin"));
    values.Project_Name = QStringLiteral("Plant1");
    values.Project_Dir = Join_Path(values.Projects_Dir, values.Project_Name);
    windows.FVeldrinoFirmWare.Set_Files();
    windows.FVeldrinoFirmWare.Show_Active_Configuration();

    ok &= Save(windows.FOpenConf, output, "configurator-open-configuration.png");
    ok &= Save(windows.FParGen, output, "configurator-communication.png");
    ok &= Save(windows.FDownloadHardware, output, "configurator-download-hardware.png");
    ok &= Save(windows.FVeldrinoFirmWare, output, "configurator-main-active.png");

    // The update dialogs in both steps; the ping goes to this machine only. The serial ports: a
    // built-in one and a USB adapter, then a second adapter plugged in while the list is shown.
    Usb_Bed bed;
    bed.Add("P: /devices/platform/serial8250\nE: SUBSYSTEM=platform\nL: driver=../../../bus/platform/drivers/serial8250\n\n"
            "P: /devices/platform/serial8250/tty/ttyS0\nE: SUBSYSTEM=tty\nE: DEVNAME=/dev/ttyS0\nA: type=4\n");
    bed.Plug(Usb_Adapter{});
    ok &= Save_With_List_Open(windows.FBootSer, windows.FBootSer.CB_Com, output, "configurator-serial-update-port.png");
    windows.FBootSer.show();
    bed.Plug(Usb_Adapter{.Bus_Port = "1-3", .Tty = "ttyUSB1", .Serial = "FT4XK2QZ", .Product = "USB-RS485 Cable"});
    ok &= Wait_For_Entries(windows.FBootSer.CB_Com, 3);
    ok &= Save_With_List_Open(windows.FBootSer, windows.FBootSer.CB_Com, output, "configurator-serial-update-plugged.png");
    ok &= Save(windows.FBootSer, output, "configurator-serial-update-options.png",
               [&] { windows.FBootSer.Btn_Next->click(); });
    const auto type_address = [&] {
        QLineEdit* fields[] = {windows.FBootTCP.E_IP1, windows.FBootTCP.E_IP2, windows.FBootTCP.E_IP3, windows.FBootTCP.E_IP4};
        const char* parts[] = {"127", "0", "0", "1"};
        for (int i = 0; i < 4; ++i)
            fields[i]->setText(QString::fromLatin1(parts[i]));
        windows.FBootTCP.Btn_Ping->click();
    };
    ok &= Save(windows.FBootTCP, output, "configurator-ethernet-update-ping.png", type_address);
    ok &= Save(windows.FBootTCP, output, "configurator-ethernet-update-options.png", [&] {
        type_address();
        windows.FBootTCP.Btn_Next->click();
    });

    values.Internet_Enabled = true;
    values.Update_Check_Enabled = true;
    Options_Dialog& options = windows.FSoftOptions;
    ok &= Save(options, output, "configurator-options-language.png");
    ok &= Save(options, output, "configurator-options-connection.png", [&] {
        options.PC_Options->setCurrentWidget(options.TS_Con_Options);
        options.Btn_Check_Update->click();
    });
    ok &= Save(windows.FAbout, output, "configurator-about.png");

    // The history of Plant1: a read-back, an update that held, one whose read-back failed and one
    // closed in the middle (records as the update dialogs add them).
    const struct {
        const char* time;
        const char* kind;
        const char* operations;
        const char* project;
        const char* verdict;
    } runs[] = {
        {"2026-12-15T09:12:04+01:00", "read-back", "NO NO NO PR", "OK", "OK"},
        {"2026-12-15T09:20:41+01:00", "update", "FW FR PW PR", "OK", "OK"},
        {"2026-12-15T09:31:17+01:00", "update", "NO NO PW PR", "Error After Read", "FAILED"},
        {"2026-12-15T09:33:50+01:00", "update", "FW FR PW PR", "Waiting", "INTERRUPTED"},
    };
    for (const auto& run : runs) {
        History_Record record;
        record.Time = QString::fromLatin1(run.time);
        record.Kind = QString::fromLatin1(run.kind);
        record.Link = QStringLiteral("serial");
        record.Port = QStringLiteral("/dev/ttyUSB0");
        record.Adapter_Serial = QStringLiteral("A50285BI");
        record.Operations = QString::fromLatin1(run.operations);
        record.Device_Id = QStringLiteral("0");
        record.Init = QStringLiteral("OK");
        record.Firmware = record.Operations.startsWith(QLatin1String("FW")) ? QStringLiteral("OK") : QStringLiteral("Not Used");
        record.Project = QString::fromLatin1(run.project);
        record.Verdict = QString::fromLatin1(run.verdict);
        record.Duration_S = QStringLiteral("48.2");
        Append_History(Join_Path(values.Project_Dir, History_File_Name), record, nullptr);
    }
    ok &= Save(windows.FHistory, output, "configurator-history.png");
    ok &= Save_Batch(windows, bed, output);
    return ok ? 0 : 1;
}
