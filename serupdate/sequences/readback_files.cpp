/*
 * Names, creates and compares the files that hold data read back from the device. A name is built
 * from a time, Create_ReadBack_File claims it on disk as an empty file, and CompareFiles later
 * checks the filled file and deletes it.
 */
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

bool Same_Content(QFile& written, QFile& readBack)
{
    constexpr qint64 PieceSize = 200;
    for (;;) {
        const QByteArray piece = written.read(PieceSize);
        // An empty piece is the end or a failed read; atEnd tells them apart.
        if (piece.isEmpty())
            return written.atEnd();
        // A read-back file that is too short yields fewer bytes and so differs here.
        if (readBack.read(piece.size()) != piece)
            return false;
    }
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

bool CompareFiles(const QString& written, const QString& readBack)
{
    bool same = false;
    {
        // The inner scope closes both files before the read-back one is removed.
        QFile writtenFile(written);
        QFile readBackFile(readBack);
        if (writtenFile.open(QIODevice::ReadOnly) && readBackFile.open(QIODevice::ReadOnly))
            same = Same_Content(writtenFile, readBackFile);
    }
    QFile::remove(readBack);
    return same;
}
