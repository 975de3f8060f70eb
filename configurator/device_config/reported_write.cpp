/*
 * Replaces files and tells the user when that fails. Report_Unwritten stands alone so that a
 * caller that refuses to write can show the same message.
 */
#include "device_config/reported_write.h"

#include "files/atomic_file.h"
#include "widgets/message_box.h"

bool Write_File_Or_Report(const QString& path, const QByteArray& data)
{
    QString reason;
    if (Write_File_Atomically(path, data, &reason))
        return true;
    Report_Unwritten(path, reason);
    return false;
}

void Report_Unwritten(const QString& path, const QString& reason)
{
    Show_Message(MessageKind::Error, QStringLiteral("Cannot write file \"%1\": %2").arg(path, reason));
}
