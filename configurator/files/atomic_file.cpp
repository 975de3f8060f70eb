#include "files/atomic_file.h"

#include "system_helpers/folder_sync.h"
#include "system_helpers/write_all.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

Atomic_File_Calls& Calls()
{
    static Atomic_File_Calls calls = System_Atomic_File_Calls();
    return calls;
}

// A temporary file is the final name, this infix and six random letters or digits.
const QString Temporary_Infix = QStringLiteral(".saving-");
constexpr int Random_Length = 6;
constexpr char Random_Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

bool Is_Temporary_Name_Of(const QString& name, const QString& finalName)
{
    const QString prefix = finalName + Temporary_Infix;
    if (name.size() != prefix.size() + Random_Length || !name.startsWith(prefix))
        return false;
    const QLatin1StringView letters(Random_Letters);
    return std::all_of(name.begin() + prefix.size(), name.end(), [&](QChar c) { return letters.contains(c); });
}

QString Reason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Creates a new temporary file beside `path`, locked while it is written so that the clean-up
// of another configurator starting meanwhile leaves it alone. A clean-up can still take the file
// between its creation and its lock; the writer then holds the lock of a file without a name and
// starts again under a new one, before anything is written.
int Create_Temporary(const QString& path, QByteArray* temporaryPath)
{
    QRandomGenerator* random = QRandomGenerator::global();
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray name = QFile::encodeName(path + Temporary_Infix);
        for (int i = 0; i < Random_Length; ++i)
            name += Random_Letters[random->bounded(int(sizeof Random_Letters - 1))];
        const int fd = Calls().Open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno != EEXIST)
                return -1;
            continue;
        }
        struct stat status {};
        while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
        }
        if (::fstat(fd, &status) == 0 && status.st_nlink > 0) {
            *temporaryPath = name;
            return fd;
        }
        ::close(fd);
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

Atomic_File_Calls System_Atomic_File_Calls()
{
    return {
        .Open = [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); },
        .Write = [](int fd, const void* data, size_t size) { return ::write(fd, data, size); },
        .Set_Mode = [](int fd, mode_t mode) { return ::fchmod(fd, mode); },
        .Sync = [](int fd) { return ::fsync(fd); },
        .Rename = [](const char* from, const char* to) { return ::rename(from, to); },
    };
}

void Set_Atomic_File_Calls(Atomic_File_Calls calls)
{
    Calls() = std::move(calls);
}

bool Write_File_Atomically(const QString& path, const QByteArray& data, QString* error)
{
    return Write_File_Atomically(path, [&](const Piece_Writer& write) { write(data); }, error);
}

bool Write_File_Atomically(const QString& path, const std::function<void(const Piece_Writer& write)>& produce,
                           QString* error)
{
    const QByteArray finalPath = QFile::encodeName(path);
    const auto fail = [&](int reason) {
        if (error)
            *error = Reason(reason);
        return false;
    };

    // An existing file keeps its permissions; one the user may not write is not replaced.
    struct stat existing {};
    const bool replacesFile = ::lstat(finalPath.constData(), &existing) == 0 && S_ISREG(existing.st_mode);
    if (replacesFile && ::access(finalPath.constData(), W_OK) != 0)
        return fail(errno);

    QByteArray temporaryPath;
    const int fd = Create_Temporary(path, &temporaryPath);
    if (fd < 0)
        return fail(errno);
    int pieceError = 0;
    const auto write = [fd](const char* data, size_t size) { return Calls().Write(fd, data, size); };
    produce([&](const QByteArray& piece) {
        if (pieceError == 0)
            pieceError = Write_All(piece.constData(), size_t(piece.size()), write).Result.Error_Number();
        return pieceError == 0;
    });
    errno = pieceError;
    const bool written = pieceError == 0
                         && (!replacesFile || Calls().Set_Mode(fd, existing.st_mode & 07777) == 0)
                         && Calls().Sync(fd) == 0;
    const int writeError = errno;
    // Closing releases the lock only once the file has its final name or is gone.
    if (!written || Calls().Rename(temporaryPath.constData(), finalPath.constData()) != 0) {
        const int reason = written ? errno : writeError;
        ::unlink(temporaryPath.constData());
        ::close(fd);
        return fail(reason);
    }
    ::close(fd);
    // The file is in place; a folder that cannot be synced leaves only the rename's durability
    // in doubt, which no retry of the save would settle.
    static_cast<void>(Sync_Folder_Of(QFile::encodeName(QFileInfo(path).absoluteFilePath()).toStdString(),
                                     {.Open = Calls().Open, .Sync = Calls().Sync}));
    return true;
}

void Remove_Stale_Temporary_Files(const QString& path)
{
    const QFileInfo target(path);
    const QDir folder = target.absoluteDir();
    const QStringList names = folder.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QString& name : names) {
        if (!Is_Temporary_Name_Of(name, target.fileName()))
            continue;
        const QByteArray temporaryPath = QFile::encodeName(folder.filePath(name));
        const int fd = ::open(temporaryPath.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat status {};
        // A writer that still runs holds its lock: its file is not stale.
        if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(temporaryPath.constData());
        ::close(fd);
    }
}
