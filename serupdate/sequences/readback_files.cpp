#include "sequences/readback_files.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

QString Time_Numbers(const QDateTime& now)
{
    // Without leading zeros different times can give the same digits: 11 January and 1 November
    // both put 111 after the year.
    const QDate date = now.date();
    const QTime time = now.time();
    return QString::number(date.year()) + QString::number(date.month()) + QString::number(date.day())
           + QString::number(time.hour()) + QString::number(time.minute()) + QString::number(time.second())
           + QString::number(time.msec());
}

}  // namespace

QString Firmware_ReadBack_Name(const QString& firmwareFile, const QDateTime& now)
{
    const QString folder = QFileInfo(firmwareFile).path();
    return folder + QLatin1Char('/') + QStringLiteral("USB") + Time_Numbers(now) + QStringLiteral(".b79");
}

QString Project_ReadBack_Name(const QString& projectFile, const QDateTime& now)
{
    return projectFile + QStringLiteral("ParGen_") + Time_Numbers(now) + QStringLiteral(".b79");
}

QString Create_ReadBack_File(const QString& name)
{
    constexpr int MostTaken = 1000;
    // Relies on the name ending in ".b79"; USB1.b79 becomes USB1-2.b79 on the second attempt.
    const QString stem = name.chopped(int(QStringLiteral(".b79").size()));
    for (int attempt = 1; attempt <= MostTaken; ++attempt) {
        const QString path = attempt == 1 ? name : stem + QLatin1Char('-') + QString::number(attempt) + QStringLiteral(".b79");
        // O_EXCL makes testing and creating one step, so two runs cannot both get the name.
        const int handle = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (handle >= 0) {
            ::close(handle);
            return path;
        }
        if (errno != EEXIST)
            return {};
    }
    return {};
}

bool CompareFiles(const std::vector<uint8_t>& written, const QString& readBack, int64_t* firstDifference)
{
    QByteArray held;
    bool opened = false;
    {
        QFile readBackFile(readBack);
        opened = readBackFile.open(QIODevice::ReadOnly);
        if (opened)
            held = readBackFile.read(static_cast<qint64>(written.size()));
    }
    QFile::remove(readBack);
    size_t same = 0;
    while (same < written.size() && same < static_cast<size_t>(held.size())
           && written[same] == static_cast<uint8_t>(held[static_cast<qsizetype>(same)]))
        ++same;
    if (firstDifference)
        *firstDifference = static_cast<int64_t>(same);
    return opened && same == written.size();
}
