/*
 * Carries out one updater call purely on files: it logs the tokens, checks their number, then
 * copies a configuration image from the device file to the caller's file or the other way. Only an
 * image of exactly Long_Image_Size bytes is copied.
 */
#include "stand_in.h"

#include <QFile>
#include <QSaveFile>

namespace {

QByteArray Read_File(const QString& path)
{
    QFile file(path);
    // The extra byte exposes a file that is too long: 3000 bytes come back as 2049. An unreadable
    // file comes back empty and fails the same size check.
    return file.open(QIODevice::ReadOnly) ? file.read(Long_Image_Size + 1) : QByteArray();
}

bool Write_File(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    // Without a successful commit the old file stays as it was.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

void Append_Log(const QString& logPath, const QStringList& tokens)
{
    QFile log(logPath);
    if (log.open(QIODevice::Append))
        log.write(tokens.join(QLatin1Char('\t')).toUtf8() + '\n');
}

}  // namespace

QString Serve_Call(const QStringList& tokens, const QString& logPath, const QString& devicePath)
{
    // Logged before the count is checked, so rejected calls are recorded too.
    Append_Log(logPath, tokens);
    if (tokens.size() != 8)
        return QStringLiteral("Expected 8 parameters, got %1: nothing done.").arg(tokens.size());

    const QStringList operations = tokens.mid(2, 4);
    const QString image = tokens.at(7);
    if (operations == QStringList{"NO", "NO", "NO", "PR"}) {
        const QByteArray kept = Read_File(devicePath);
        if (kept.size() != Long_Image_Size)
            return QStringLiteral("The simulated device holds no configuration: nothing read.");
        return Write_File(image, kept) ? QStringLiteral("Configuration read into %1.").arg(image)
                                       : QStringLiteral("Could not write %1.").arg(image);
    }
    // The third operation alone decides here: "FW FR PW PR" and "NO NO PW NO" do the same.
    if (operations.at(2) == QLatin1String("PW")) {
        const QByteArray written = Read_File(image);
        if (written.size() != Long_Image_Size)
            return QStringLiteral("%1 is no configuration image of %2 bytes: nothing written.").arg(image).arg(Long_Image_Size);
        return Write_File(devicePath, written) ? QStringLiteral("Configuration written to the simulated device.")
                                               : QStringLiteral("Could not keep the configuration in %1.").arg(devicePath);
    }
    return QStringLiteral("No configuration written.");
}
