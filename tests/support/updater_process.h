#pragma once

// The real serupdate program as the program tests start it, and the workspace they give it.

#include "updater_test_support.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <string>
#include <utility>
#include <vector>

// One run of serupdate with SERUPDATE_EXIT_WHEN_DONE=1: it ends when its sequence ends and
// prints its status lines.
class Updater {
public:
    using Settings = std::vector<std::pair<QString, QString>>;

    // A setting with a null value is removed from the environment.
    explicit Updater(const QStringList& parameters, bool unattended = true, const Settings& settings = {},
                     bool captureErrors = false)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.remove("SERUPDATE_TRACE");
        environment.remove("SERUPDATE_TRACE_LIMIT");
        environment.remove("SERUPDATE_RESULT");
        environment.remove("SERUPDATE_PROGRESS");
        if (unattended)
            environment.insert("SERUPDATE_EXIT_WHEN_DONE", "1");
        else
            environment.remove("SERUPDATE_EXIT_WHEN_DONE");
        for (const auto& [name, value] : settings) {
            if (value.isNull())
                environment.remove(name);
            else
                environment.insert(name, value);
        }
        Process.setProcessEnvironment(environment);
        Process.setProcessChannelMode(captureErrors ? QProcess::SeparateChannels : QProcess::ForwardedErrorChannel);
        Process.start(qEnvironmentVariable("BIN_DIR") + "/serupdate", parameters);
    }

    ~Updater()
    {
        if (Process.state() != QProcess::NotRunning) {
            Process.kill();
            Process.waitForFinished(10000);
        }
    }

    // Waits (generously) for the program to end; false when it is still running.
    bool Finish(int milliseconds = 120000) { return Process.waitForFinished(milliseconds); }

    int ExitCode() const { return Process.exitStatus() == QProcess::NormalExit ? Process.exitCode() : -1; }

    QStringList Lines()
    {
        Output += Process.readAllStandardOutput();
        return QString::fromUtf8(Output).split('\n', Qt::SkipEmptyParts);
    }

    // Standard output as it came, and standard error (with captureErrors).
    QString Text()
    {
        Lines();
        return QString::fromUtf8(Output);
    }
    QString Errors() { return QString::fromUtf8(Process.readAllStandardError()); }

    QProcess Process;

private:
    QByteArray Output;
};

// A workspace with a firmware folder and a configuration image, as the configurator passes them.
struct Workspace {
    QTemporaryDir Root;
    QString Master() const { return Root.filePath("MASTER"); }
    QString FirmwareFolder() const { return Master() + "/"; }
    QString Firmware(const QString& name) const { return Master() + "/" + name; }
    QString Project() const { return Root.filePath("PROJECTS/demo/bin/bank_A.bin"); }
    QString ProjectFolder() const { return Root.filePath("PROJECTS/demo/bin"); }

    QStringList Parameters(const std::string& port, const QString& operations, const QString& type = "0") const
    {
        QStringList parameters{QString::fromStdString(port)};
        parameters += operations.split(' ');
        parameters << FirmwareFolder() << Project() << type;
        return parameters;
    }
};

inline QStringList Lines(const char* init, const char* firmware, const char* project)
{
    return {QString("INIT : ") + init, QString("FIRMWARE : ") + firmware, QString("PROJECT : ") + project};
}
