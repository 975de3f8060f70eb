#include "outputs/result_record.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "system/path_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

QByteArray Result_Record(const Run_Result& result)
{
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
    if (!result.Reason.isEmpty())
        record.insert(QStringLiteral("reason"), result.Reason);
    return QJsonDocument(record).toJson(QJsonDocument::Compact) + '\n';
}

Run_Result Begun_Run(const QString& port, const QString& operations, int hardwareType)
{
    Run_Result result;
    result.Started = QDateTime::currentDateTime();
    result.Port = port;
    result.Operations = operations;
    result.Hardware_Type = hardwareType;
    result.Verdict = Verdict_Failed;
    result.Reason = Reason_Not_Finished;
    return result;
}

QString Adapter_Serial_Of(const QString& portPath, const QString& sysDevChar)
{
    struct stat port {};
    if (::stat(Path_Bytes(portPath).constData(), &port) != 0 || !S_ISCHR(port.st_mode))
        return {};
    // The tty's folder lies a few levels below the USB device, which alone has a vendor. ".." is
    // taken by the kernel from where the device's link leads, not from the link's own folder.
    QByteArray folder = Path_Bytes(sysDevChar) + '/' + QByteArray::number(major(port.st_rdev)) + ':'
                        + QByteArray::number(minor(port.st_rdev));
    for (int level = 0; level < 8; ++level, folder += "/..") {
        if (::access((folder + "/idVendor").constData(), F_OK) != 0)
            continue;
        QFile serial;
        const int handle = ::open((folder + "/serial").constData(), O_RDONLY | O_CLOEXEC);
        if (handle < 0 || !serial.open(handle, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
            if (handle >= 0)
                ::close(handle);
            return {};
        }
        return QString::fromUtf8(serial.read(256)).trimmed();
    }
    return {};
}
