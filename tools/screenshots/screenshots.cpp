// screenshots OUTPUT_FOLDER: grabs the configurator's windows, offscreen, in a throw-away
// workspace, and saves each as a PNG picture.
#include "shell/configurator_windows.h"
#include "shell/lb_button.h"
#include "shell/program_values.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPixmap>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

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
}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: screenshots OUTPUT_FOLDER\n");
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(output);
    QTemporaryDir workspace;

    ConfiguratorWindows windows(workspace.path());
    bool ok = Save(windows.FVeldrinoFirmWare, output, "configurator-main.png");
    ok &= Save(windows.FNew_Project, output, "configurator-new-configuration.png",
               [&] { windows.FNew_Project.E_New_Proj->setText(QStringLiteral("Plant1")); });

    ProgramValues& values = UComon();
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

    // The update dialogs in both steps; the ping goes to this machine only.
    qputenv("EXTRA_SERIAL_PORTS", "/dev/serial/by-id/usb-FTDI_RS232-if00");
    ok &= Save(windows.FBootSer, output, "configurator-serial-update-port.png");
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
    return ok ? 0 : 1;
}
