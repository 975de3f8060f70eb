#include "sequences/readback_files.h"

#include <QFile>
#include <QFileInfo>

namespace {

QString Time_Numbers(const QDateTime& now)
{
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
        if (piece.isEmpty())
            return written.atEnd();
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

bool CompareFiles(const QString& written, const QString& readBack)
{
    bool same = false;
    {
        QFile writtenFile(written);
        QFile readBackFile(readBack);
        if (writtenFile.open(QIODevice::ReadOnly) && readBackFile.open(QIODevice::ReadOnly))
            same = Same_Content(writtenFile, readBackFile);
    }
    QFile::remove(readBack);
    return same;
}
