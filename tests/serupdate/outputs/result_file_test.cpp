// Where the result record goes: a regular file (or the file a link leads to) is replaced whole, and
// everything else is written into and never replaced. The pipe cases, which could hold a process,
// are in the program test, where the process has a time bound.

#include "outputs/result_file.h"

#include "outputs/destination.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

const QByteArray Record = "{\"verdict\":\"OK\"}\n";

QByteArray Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void Write(const QString& path, const QByteArray& bytes, mode_t mode)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

struct stat Entry(const QString& path)
{
    struct stat entry {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &entry), 0) << path.toStdString();
    return entry;
}

class ResultFile : public testing::Test {
protected:
    QString Path(const QString& name) const { return Folder.filePath(name); }
    QStringList Entries() const { return QDir(Folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot); }
    QTemporaryDir Folder;
};

TEST_F(ResultFile, ARegularFileIsReplacedWholeAndKeepsItsPermissions)
{
    Write(Path("result.json"), QByteArray(5000, 'x'), 0640);
    const ino_t before = Entry(Path("result.json")).st_ino;
    QString error;
    ASSERT_TRUE(Write_Result_File(Path("result.json"), Record, &error)) << error.toStdString();
    EXPECT_EQ(Read(Path("result.json")), Record);
    const struct stat after = Entry(Path("result.json"));
    EXPECT_NE(after.st_ino, before) << "a new file renamed over the old one, never written in place";
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(Entries(), QStringList{"result.json"}) << "no temporary file stays behind";
}

TEST_F(ResultFile, ANewFileIsMadeWithTheUsualPermissions)
{
    const mode_t earlier = ::umask(022);
    QString error;
    ASSERT_TRUE(Write_Result_File(Path("new.json"), Record, &error)) << error.toStdString();
    ::umask(earlier);
    EXPECT_EQ(Read(Path("new.json")), Record);
    EXPECT_EQ(Entry(Path("new.json")).st_mode & 07777, 0644u);
}

// A link, and a link to a link, stay links; the file at the end is replaced and keeps its mode.
TEST_F(ResultFile, ALinkStaysALinkAndItsFileIsReplaced)
{
    ASSERT_TRUE(QDir().mkpath(Path("records")));
    Write(Path("records/result.json"), "old", 0600);
    ASSERT_EQ(::symlink("records/result.json", QFile::encodeName(Path("first")).constData()), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(Path("first")).constData(), QFile::encodeName(Path("second")).constData()), 0);
    QString error;
    ASSERT_TRUE(Write_Result_File(Path("second"), Record, &error)) << error.toStdString();
    EXPECT_TRUE(S_ISLNK(Entry(Path("second")).st_mode));
    EXPECT_TRUE(S_ISLNK(Entry(Path("first")).st_mode));
    const struct stat file = Entry(Path("records/result.json"));
    EXPECT_TRUE(S_ISREG(file.st_mode));
    EXPECT_EQ(file.st_mode & 07777, 0600u);
    EXPECT_EQ(Read(Path("records/result.json")), Record);
    EXPECT_EQ(QDir(Path("records")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"result.json"});
}

// A link to a file not there yet: the file is made where the link leads, and the link stays.
TEST_F(ResultFile, ALinkToNoFileYetMakesTheFileItLeadsTo)
{
    ASSERT_EQ(::symlink("later.json", QFile::encodeName(Path("link")).constData()), 0);
    QString error;
    ASSERT_TRUE(Write_Result_File(Path("link"), Record, &error)) << error.toStdString();
    EXPECT_TRUE(S_ISLNK(Entry(Path("link")).st_mode));
    EXPECT_EQ(Read(Path("later.json")), Record);
}

// /dev/fd/N and /dev/stdout lead to a descriptor of this process: the record goes into that
// descriptor, so that a file opened for appending (a shell's ">>") keeps what it had.
TEST_F(ResultFile, OwnDescriptorsAreWrittenIntoAsTheyStand)
{
    Write(Path("run.log"), "earlier lines\n", 0644);
    const int log = ::open(QFile::encodeName(Path("run.log")).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(log, 0);
    for (const QString& path : {QStringLiteral("/dev/fd/%1").arg(log), QStringLiteral("/proc/self/fd/%1").arg(log)}) {
        QString error;
        EXPECT_TRUE(Write_Result_File(path, Record, &error)) << path.toStdString() << ": " << error.toStdString();
    }
    ::close(log);
    EXPECT_EQ(Read(Path("run.log")), "earlier lines\n" + Record + Record);
    EXPECT_EQ(Entries(), QStringList{"run.log"});
}

// A terminal is a device: the record is written into it, and it stays the device it was.
TEST_F(ResultFile, ADeviceIsWrittenIntoAndStaysADevice)
{
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const QString terminal = QString::fromLocal8Bit(::ptsname(master));
    // The terminal stays open here, so that it keeps what the record writes until it is read.
    const int keep = ::open(QFile::encodeName(terminal).constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(keep, 0);
    termios raw {};
    ASSERT_EQ(::tcgetattr(keep, &raw), 0);
    ::cfmakeraw(&raw);
    ASSERT_EQ(::tcsetattr(keep, TCSANOW, &raw), 0);

    QString error;
    EXPECT_TRUE(Write_Result_File(terminal, Record, &error)) << error.toStdString();
    EXPECT_TRUE(S_ISCHR(Entry(terminal).st_mode));
    QByteArray received;
    pollfd readable{master, POLLIN, 0};
    while (received.size() < Record.size() && ::poll(&readable, 1, 30000) > 0) {
        char bytes[256];
        const ssize_t n = ::read(master, bytes, sizeof bytes);
        if (n <= 0)
            break;
        received.append(bytes, n);
    }
    EXPECT_EQ(received, Record);
    ::close(keep);
    ::close(master);
}

TEST_F(ResultFile, WhatCannotBeWrittenIsSaid)
{
    QString error;
    EXPECT_FALSE(Write_Result_File(Path("no-such-folder/result.json"), Record, &error));
    EXPECT_EQ(error, "No such file or directory");
    ASSERT_EQ(::symlink("loop", QFile::encodeName(Path("loop")).constData()), 0);
    EXPECT_FALSE(Write_Result_File(Path("loop"), Record, &error));
    EXPECT_EQ(error, "Too many levels of symbolic links");
    EXPECT_TRUE(S_ISLNK(Entry(Path("loop")).st_mode)) << "a loop of links is never replaced by a file";
    ASSERT_TRUE(QDir().mkpath(Path("folder")));
    EXPECT_FALSE(Write_Result_File(Path("folder"), Record, &error));
    EXPECT_EQ(error, "Is a directory");
    EXPECT_TRUE(QFileInfo(Path("folder")).isDir());
}

}  // namespace

namespace {

// As root, a link that another user put into a sticky folder that anyone may write (/tmp) must not
// lead the record into a folder that user may not write; the kernel refuses such a link to a
// plain open (protected_symlinks), and the record's own resolution of links refuses it too. The
// folder's owner's links and this user's own are followed.
TEST_F(ResultFile, ALinkOfAnotherUserInAStickyFolderIsNotFollowed)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to give a link to another user";
    const uid_t other = 65534;
    const QString shared = Path("shared"), secret = Path("secret"), plain = Path("plain");
    for (const QString& folder : {shared, secret, plain})
        ASSERT_TRUE(QDir().mkdir(folder));
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(secret).constData(), 0700), 0);
    const QString target = secret + "/passwd";
    Write(target, "root's own\n", 0600);
    const auto link = [&](const QString& path, uid_t owner) {
        ASSERT_TRUE(QFile::link(target, path));
        ASSERT_EQ(::lchown(QFile::encodeName(path).constData(), owner, owner), 0);
    };
    link(shared + "/record.json", other);
    link(shared + "/own.json", 0);
    link(plain + "/record.json", other);

    QString error;
    EXPECT_FALSE(Write_Result_File(shared + "/record.json", Record, &error));
    EXPECT_EQ(error, QString::fromLocal8Bit(std::strerror(EACCES)));
    EXPECT_EQ(Read(target), "root's own\n");
    EXPECT_TRUE(S_ISLNK(Entry(shared + "/record.json").st_mode));

    EXPECT_TRUE(Write_Result_File(shared + "/own.json", Record, &error)) << error.toStdString();
    EXPECT_EQ(Read(target), Record);
    Write(target, "root's own\n", 0600);
    EXPECT_TRUE(Write_Result_File(plain + "/record.json", Record, &error)) << error.toStdString() << ": not a shared folder";
    EXPECT_EQ(Read(target), Record);
}

}  // namespace

namespace {

// A descriptor handed in that this user may not open anew (a pipe another user made, here root's
// after the process has become another user) is written as it stands, but only when it takes the
// bytes at once: a full pipe answers EAGAIN instead of holding the writer.
TEST(UnblockedDescriptor, APipeThatCannotBeOpenedAnewIsWrittenOnlyWhenWritable)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to become another user with root's pipe";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::alarm(20);  // a write that waits ends the child, and the test fails
        int pipe[2];
        if (::pipe(pipe) != 0 || ::fcntl(pipe[1], F_SETPIPE_SZ, 4096) < 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(10);
        const Unblocked_Descriptor unblocked(pipe[1]);
        if (unblocked.Handle() < 0)
            ::_exit(11);
        const QByteArray piece(1024, 'x');
        ssize_t written = 0;
        for (int i = 0; i < 100; ++i) {
            const ssize_t n = unblocked.Write(piece.constData(), static_cast<size_t>(piece.size()));
            if (n < 0)
                ::_exit(errno == EAGAIN && written > 0 ? 0 : 12);
            written += n;
        }
        ::_exit(13);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the write waited for a reader";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
