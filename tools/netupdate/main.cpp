// netupdate stand-in: honours the network updater's command line against a simulated Ethernet
// device whose configuration is a file beside the program, and logs every call beside itself.
// NETUPDATE_EXIT_WHEN_DONE=1 ends it at once instead of waiting for its window to be closed.
#include "stand_in.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QFileInfo self(QCoreApplication::applicationFilePath());
    const QString folder = self.absolutePath() + QLatin1Char('/');
    const QString outcome = Serve_Call(QCoreApplication::arguments().mid(1), folder + self.fileName() + QStringLiteral(".log"),
                                       folder + self.fileName() + QStringLiteral("-device.bin"));
    if (qEnvironmentVariable("NETUPDATE_EXIT_WHEN_DONE") == QLatin1String("1"))
        return 0;

    QWidget window;
    window.setWindowTitle(QStringLiteral("netupdate stand-in"));
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("<b>This is a stand-in, not the real network updater.</b><br>"
                                                "No device was contacted: it works on a simulated Ethernet device.")));
    layout->addWidget(new QLabel(outcome));
    window.show();
    return app.exec();
}
