#include "sequences/result_record.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

QByteArray Result_Record(const Run_Result& result)
{
    // The start time is given a fixed offset first, because the ISO text of a plain local time
    // carries none; the result looks like "2024-05-01T10:00:00+02:00".
    QJsonObject record{
        {QStringLiteral("time"), result.Started.toOffsetFromUtc(result.Started.offsetFromUtc()).toString(Qt::ISODate)},
        {QStringLiteral("port"), result.Port},
        {QStringLiteral("adapter_serial"), result.Adapter_Serial},
        {QStringLiteral("operations"), result.Operations},
        {QStringLiteral("hardware_type"), result.Hardware_Type},
        {QStringLiteral("device_id"), result.Device_Id},
        {QStringLiteral("firmware_file"), result.Firmware_File},
        {QStringLiteral("firmware_sha256"), result.Firmware_Sha256},
        {QStringLiteral("image_sha256"), result.Image_Sha256},
        {QStringLiteral("status"), QJsonArray::fromStringList(result.Status_Lines)},
        {QStringLiteral("verdict"), result.Verdict},
        {QStringLiteral("duration_ms"), result.Duration_Ms},
    };
    return QJsonDocument(record).toJson(QJsonDocument::Compact) + '\n';
}

QString Sha256_Of_File(const QString& path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return {};
    return QString::fromLatin1(hash.result().toHex());
}

QString Adapter_Serial_Of(const QString& portPath, const QString& sysClassTty)
{
    const QString device = QFileInfo(portPath).canonicalFilePath();
    if (device.isEmpty())
        return {};
    QDir dir(QFileInfo(QDir(sysClassTty).filePath(QFileInfo(device).fileName() + QStringLiteral("/device")))
                 .canonicalFilePath());
    // The tty's device is a USB interface; the USB device above it has the serial number.
    for (int level = 0; level < 8 && !dir.isRoot() && dir.exists(); ++level) {
        if (QFileInfo::exists(dir.filePath(QStringLiteral("idVendor")))) {
            QFile serial(dir.filePath(QStringLiteral("serial")));
            return serial.open(QIODevice::ReadOnly) ? QString::fromUtf8(serial.read(256)).trimmed() : QString();
        }
        if (!dir.cdUp())
            break;
    }
    return {};
}

bool Write_Result_File(const QString& path, const QByteArray& record, QString* error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(record) != record.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}
