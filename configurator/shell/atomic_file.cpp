#include "shell/atomic_file.h"

#include <QSaveFile>

bool Write_File_Atomically(const QString& path, const QByteArray& data, QString* error)
{
    // Unbuffered, so that a short write (disk full, file too large) shows here: a buffered
    // QSaveFile whose final flush falls short still commits the truncated file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    for (qint64 written = 0; written < data.size();) {
        const qint64 count = file.write(data.constData() + written, data.size() - written);
        if (count <= 0) {
            if (error)
                *error = file.errorString();
            file.cancelWriting();
            return false;
        }
        written += count;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}
