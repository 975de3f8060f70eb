#pragma once

// The calls that the test program launch_probe logged (see launch_probe.cpp).

#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

struct ProbeCall {
    int Pid = 0;
    QString Platform;
    QStringList Arguments;
};

// A log file for the probe in a folder of its own; the probe finds it through its environment.
class ProbeLog {
public:
    ProbeLog() { qputenv("LAUNCH_PROBE_LOG", Path().toLocal8Bit()); }
    ~ProbeLog()
    {
        qunsetenv("LAUNCH_PROBE_LOG");
        qunsetenv("LAUNCH_PROBE_SLEEP_MS");
        qunsetenv("LAUNCH_PROBE_WAIT_FOR");
        qunsetenv("LAUNCH_PROBE_RESULT");
        qunsetenv("LAUNCH_PROBE_END");
    }
    QString Path() const { return Folder.filePath("probe.log"); }
    static QString Program() { return qEnvironmentVariable("BIN_DIR") + "/launch_probe"; }

    QList<ProbeCall> Calls() const
    {
        QList<ProbeCall> calls;
        QFile file(Path());
        if (!file.open(QIODevice::ReadOnly))
            return calls;
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (line.isEmpty())
                continue;
            const QStringList fields = QString::fromLocal8Bit(line).split('\t');
            calls.append({fields.value(0).toInt(), fields.value(1), fields.mid(2)});
        }
        return calls;
    }

private:
    QTemporaryDir Folder;
};
