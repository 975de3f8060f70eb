// Appending a row to a history file without rewriting it, safe against other configurators
// appending at the same time and against a write that fails half-way.
#include "history/csv_line.h"
#include "history/update_history.h"
#include "common/visible_text.h"
#include "system_helpers/folder_sync.h"
#include "system_helpers/write_all.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

History_Append_Calls& Calls()
{
    static History_Append_Calls calls = System_History_Append_Calls();
    return calls;
}

// Opens the history file for appending, through a link to its target. A new file is made only
// where nothing stands: never through a link that leads nowhere.
int Open_History(const QByteArray& path, bool* created)
{
    *created = false;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int fd = ::open(path.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0 || errno != ENOENT)
            return fd;
        struct stat link {};
        if (::lstat(path.constData(), &link) == 0) {
            errno = ENOENT;
            return -1;
        }
        const int made = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
        if (made >= 0 || errno != EEXIST) {
            *created = made >= 0;
            return made;
        }
    }
    return -1;
}

QByteArray Read_At(int fd, qint64 length, off_t offset)
{
    QByteArray bytes(qsizetype(length), Qt::Uninitialized);
    const ssize_t count = ::pread(fd, bytes.data(), size_t(bytes.size()), offset);
    bytes.truncate(count < 0 ? 0 : qsizetype(count));
    return bytes;
}

// What goes before the row at the end of a file of `size` bytes: the header row in a file that
// has none yet, a line end after a last row that lacks one, so that the row is not glued to it.
QByteArray Lead_In(int fd, off_t size)
{
    constexpr qint64 Header_Search = 64 * 1024;
    if (size <= Header_Search && Read_At(fd, size, 0).trimmed().isEmpty())
        return Csv_Line(History_Fields());
    return Read_At(fd, 1, size - 1) == "\n" ? QByteArray() : QByteArray("\r\n");
}

QByteArray Row_Of(const History_Record& record)
{
    QStringList values = History_Values(record);
    for (QString& value : values)
        value = Visible_Text(value);
    return Csv_Line(values);
}

}  // namespace

History_Append_Calls System_History_Append_Calls()
{
    return {.Sync = [](int fd) { return ::fsync(fd); }, .Close = [](int fd) { return ::close(fd); }};
}

void Set_History_Append_Calls(History_Append_Calls calls)
{
    Calls() = std::move(calls);
}

bool Append_History(const QString& path, const History_Record& record, QString* error)
{
    const auto fail = [&](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    const auto system_fail = [&](int reason) { return fail(QString::fromLocal8Bit(std::strerror(reason))); };

    const QByteArray name = QFile::encodeName(path);
    bool created = false;
    const int fd = Open_History(name, &created);
    if (fd < 0)
        return system_fail(errno);
    const auto give_up = [&](int reason) {
        ::close(fd);
        return system_fail(reason);
    };
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return fail(QStringLiteral("not a regular file"));
    }
    // Every step is taken at the length seen under the lock: the lead-in, the row, and cutting a
    // failed write back. A writer without the lock would write over another one's row.
    while (::flock(fd, LOCK_EX) != 0)
        if (errno != EINTR)
            return give_up(errno);
    if (::fstat(fd, &status) != 0)
        return give_up(errno);
    const off_t size = status.st_size;
    const QByteArray row = Lead_In(fd, size) + Row_Of(record);
    if (::lseek(fd, size, SEEK_SET) != size)
        return give_up(errno);
    const System_Result written = Write_All(fd, row.constData(), size_t(row.size())).Result;
    if (!written.Ok() || Calls().Sync(fd) != 0) {
        const int reason = written.Ok() ? errno : written.Error_Number();
        if (::ftruncate(fd, size) == 0)
            ::fsync(fd);
        return give_up(reason);
    }
    Calls().Close(fd);  // lets the lock go, once the row is on the disk
    // The row is on the disk; a new file's name that cannot be synced leaves only its durability in
    // doubt, and a second append would write the row twice.
    if (created)
        static_cast<void>(Sync_Folder_Of(name.toStdString()));
    return true;
}
