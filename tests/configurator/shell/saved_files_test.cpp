// The files the configurator replaces: written whole or not at all, never through a link, and
// no temporary file outliving a killed save past the next start.
#include "common/program_values.h"
#include "device_config/image_builder.h"
#include "device_config/par_gen_file.h"
#include "files/atomic_file.h"
#include "files/settings_file.h"
#include "shell/stale_saves.h"
#include "widgets/message_box.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <map>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

class SavedFiles : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(workspace.isValid());
        ASSERT_TRUE(elsewhere.isValid());
        Set_Message_Handler([this](MessageKind, const QString& text) {
            shown.append(text);
            return MessageAnswer::Ok;
        });
    }
    void TearDown() override { Set_Message_Handler({}); }

    QString Path(const QString& name) const { return workspace.filePath(name); }
    static void Write(const QString& path, const QByteArray& data)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(data);
    }
    static QByteArray Read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }
    QStringList Entries(const QString& folder) const
    {
        return QDir(Path(folder)).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                            QDir::Name);
    }

    QTemporaryDir workspace;
    QTemporaryDir elsewhere;
    QStringList shown;
};

struct LinkCase {
    const char* name;
    const char* file;  // inside the workspace
    std::function<bool(const QString& workspace)> save;
};

const LinkCase Link_Cases[] = {
    {"settings file", "Veldrin.xml",
     [](const QString& workspace) {
         ProgramValues values;
         values.Workspace_Dir = workspace;
         values.Project_Name = "Plant1";
         return Save_Setting(values, nullptr);
     }},
    {"parameter file", "ParGen.xml",
     [](const QString& workspace) { return Save_ParGen(workspace + "/ParGen.xml", ParGenTexts{}); }},
    {"long image", "bin/bank_K.bin",
     [](const QString& workspace) { return Save_Bin(workspace, Build_Images(ParameterSet{})); }},
    {"short image", "bin/bank_A.bin",
     [](const QString& workspace) { return Save_Bin(workspace, Build_Images(ParameterSet{})); }},
};

TEST_F(SavedFiles, LinkInPlaceOfAFileIsReplacedAndItsTargetLeftAlone)
{
    for (const LinkCase& c : Link_Cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir workspace;
        QDir().mkpath(workspace.filePath("bin"));
        const QString target = elsewhere.filePath(QString::fromUtf8(c.name));
        Write(target, "the link's target");
        const QString file = workspace.filePath(QString::fromUtf8(c.file));
        ASSERT_TRUE(QFile::link(target, file));

        ASSERT_TRUE(c.save(workspace.path()));
        EXPECT_FALSE(QFileInfo(file).isSymLink());
        EXPECT_TRUE(QFileInfo(file).isFile());
        EXPECT_NE(Read(file), "the link's target");
        EXPECT_EQ(Read(target), "the link's target");
    }
    EXPECT_TRUE(shown.isEmpty()) << shown.join('\n').toStdString();
}

TEST_F(SavedFiles, DanglingLinkIsReplacedWithoutCreatingItsTarget)
{
    const QString target = elsewhere.filePath("never-made");
    ASSERT_TRUE(QFile::link(target, Path("ParGen.xml")));
    ASSERT_TRUE(Write_File_Atomically(Path("ParGen.xml"), "new", nullptr));
    EXPECT_EQ(Read(Path("ParGen.xml")), "new");
    EXPECT_FALSE(QFileInfo(Path("ParGen.xml")).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(target));
}

// The link is what is replaced, not its target: the target's permissions are neither a reason to
// refuse the save (a target the user may not write) nor taken over by the new file, which gets a
// new file's permissions.
TEST_F(SavedFiles, LinkToAFileTheUserMayNotWriteIsReplacedByANewFileOfItsOwn)
{
    const mode_t umask = ::umask(0);
    ::umask(umask);
    const QString target = elsewhere.filePath("locked");
    Write(target, "the link's target");
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0400), 0);
    ASSERT_TRUE(QFile::link(target, Path("Veldrin.xml")));

    QString error;
    ASSERT_TRUE(Write_File_Atomically(Path("Veldrin.xml"), "new", &error)) << error.toStdString();
    EXPECT_FALSE(QFileInfo(Path("Veldrin.xml")).isSymLink());
    EXPECT_EQ(Read(Path("Veldrin.xml")), "new");
    struct stat status {};
    ASSERT_EQ(::lstat(QFile::encodeName(Path("Veldrin.xml")).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0666u & ~umask);
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0400u);
    EXPECT_EQ(Read(target), "the link's target");
    EXPECT_EQ(Entries("."), QStringList{"Veldrin.xml"});
}

TEST_F(SavedFiles, ReplacedFileKeepsItsPermissionsAndNoTemporaryFileStays)
{
    Write(Path("Veldrin.xml"), "old");
    ASSERT_EQ(::chmod(QFile::encodeName(Path("Veldrin.xml")).constData(), 0640), 0);
    ASSERT_TRUE(Write_File_Atomically(Path("Veldrin.xml"), "new", nullptr));
    EXPECT_EQ(Read(Path("Veldrin.xml")), "new");
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(Path("Veldrin.xml")).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(Entries("."), QStringList{"Veldrin.xml"});
}

TEST_F(SavedFiles, FailedReplacementKeepsTheOldFileAndLeavesNoTemporaryFile)
{
    // A non-empty folder cannot be renamed over, whoever runs the test.
    QDir().mkpath(Path("Veldrin.xml/inside"));
    QString error;
    EXPECT_FALSE(Write_File_Atomically(Path("Veldrin.xml"), "new", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QFileInfo(Path("Veldrin.xml/inside")).isDir());
    EXPECT_EQ(Entries("."), QStringList{"Veldrin.xml"});

    EXPECT_FALSE(Write_File_Atomically(Path("missing/Veldrin.xml"), "new", &error));
    EXPECT_FALSE(error.isEmpty());
}

// Puts the writer's system calls through the system's own while noting each, named by the file
// or folder it concerns: "temporary" for the writer's temporary file, else its name in `folder`.
// One call can be made to fail instead, with an error number.
class Recorded_Calls {
public:
    explicit Recorded_Calls(const QString& folder) : Folder(QFile::encodeName(folder))
    {
        const Atomic_File_Calls system = System_Atomic_File_Calls();
        Atomic_File_Calls calls;
        calls.Open = [this, system](const char* path, int flags, mode_t mode) {
            const std::string step = (flags & O_CREAT ? "create " : "open ") + Name(path);
            if (Fails(step))
                return -1;
            const int fd = system.Open(path, flags, mode);
            if (fd >= 0)
                Open_Files[fd] = Name(path);
            return fd;
        };
        calls.Write = [this, system](int fd, const void* data, size_t size) -> ssize_t {
            const std::string step = "write " + Open_Files[fd];
            if (Steps.empty() || Steps.back() != step)  // a write in several pieces counts once
                if (Fails(step))
                    return -1;
            return system.Write(fd, data, size);
        };
        calls.Set_Mode = [this, system](int fd, mode_t mode) {
            return Fails("set mode " + Open_Files[fd]) ? -1 : system.Set_Mode(fd, mode);
        };
        calls.Sync = [this, system](int fd) { return Fails("sync " + Open_Files[fd]) ? -1 : system.Sync(fd); };
        calls.Rename = [this, system](const char* from, const char* to) {
            return Fails("rename " + Name(from) + " to " + Name(to)) ? -1 : system.Rename(from, to);
        };
        Set_Atomic_File_Calls(std::move(calls));
    }
    ~Recorded_Calls() { Set_Atomic_File_Calls(System_Atomic_File_Calls()); }
    Recorded_Calls(const Recorded_Calls&) = delete;
    Recorded_Calls& operator=(const Recorded_Calls&) = delete;

    std::vector<std::string> Steps;
    std::string Failing_Step;  // made to fail with Failing_Error
    int Failing_Error = 0;

private:
    bool Fails(const std::string& step)
    {
        Steps.push_back(step);
        if (step != Failing_Step)
            return false;
        errno = Failing_Error;
        return true;
    }
    std::string Name(const char* path) const
    {
        const QByteArray whole(path);
        if (whole == Folder)
            return ".";
        const QByteArray name = whole.startsWith(Folder + "/") ? whole.mid(Folder.size() + 1) : whole;
        return name.contains(".saving-") ? "temporary" : name.toStdString();
    }

    const QByteArray Folder;
    std::map<int, std::string> Open_Files;
};

// The new data are on the disk before the rename can make them the file; the folder is synced
// after it, so that the rename itself outlives a power cut.
TEST_F(SavedFiles, DataAreSyncedBeforeTheRenameAndTheFolderAfterIt)
{
    const std::vector<std::string> Writing = {"create temporary", "write temporary"};
    const std::vector<std::string> Committing = {"sync temporary", "rename temporary to Veldrin.xml", "open .",
                                                 "sync ."};
    struct Case {
        const char* name;
        bool old_file;
        std::vector<std::string> between;  // steps between writing and committing
    } const cases[] = {
        {"new file", false, {}},
        {"replaced file", true, {"set mode temporary"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        if (c.old_file)
            Write(folder.filePath("Veldrin.xml"), "old");
        Recorded_Calls calls(folder.path());
        ASSERT_TRUE(Write_File_Atomically(folder.filePath("Veldrin.xml"), "new", nullptr));
        std::vector<std::string> expected = Writing;
        expected.insert(expected.end(), c.between.begin(), c.between.end());
        expected.insert(expected.end(), Committing.begin(), Committing.end());
        EXPECT_EQ(calls.Steps, expected);
        EXPECT_EQ(Read(folder.filePath("Veldrin.xml")), "new");
    }
}

// A step that fails before the rename leaves the old file as it was and no temporary file; no
// later step is taken, above all no rename of data that did not reach the disk.
TEST_F(SavedFiles, FailedStepKeepsTheOldFileAndTakesNoFurtherStep)
{
    struct Case {
        const char* step;
        int error;
    } const cases[] = {
        {"create temporary", ENOSPC},
        {"write temporary", ENOSPC},
        {"set mode temporary", EPERM},
        {"sync temporary", EIO},
        {"rename temporary to Veldrin.xml", EXDEV},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        QTemporaryDir folder;
        Write(folder.filePath("Veldrin.xml"), "old");
        Recorded_Calls calls(folder.path());
        calls.Failing_Step = c.step;
        calls.Failing_Error = c.error;
        QString error;
        EXPECT_FALSE(Write_File_Atomically(folder.filePath("Veldrin.xml"), "new", &error));
        EXPECT_EQ(error, QString::fromLocal8Bit(std::strerror(c.error)));
        ASSERT_FALSE(calls.Steps.empty());
        EXPECT_EQ(calls.Steps.back(), c.step);
        EXPECT_EQ(Read(folder.filePath("Veldrin.xml")), "old");
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                  QStringList{"Veldrin.xml"});
    }
}

// Leftovers of killed saves next to each file the configurator manages, among files that only
// look like them.
TEST_F(SavedFiles, NextStartRemovesOnlyOurOwnStaleTemporaryFiles)
{
    ProgramValues values;
    values.Workspace_Dir = workspace.path();
    values.Projects_Dir = Path("PROJECTS");
    QDir().mkpath(Path("PROJECTS/Plant1/bin"));
    QDir().mkpath(Path("PROJECTS/.hidden"));
    const QStringList stale = {"Veldrin.xml.saving-AbC123", "PROJECTS/Plant1/ParGen.xml.saving-000000",
                               "PROJECTS/Plant1/bin/bank_K.bin.saving-zzzzzz",
                               "PROJECTS/Plant1/bin/bank_A.bin.saving-Q1w2E3",
                               "PROJECTS/.hidden/ParGen.xml.saving-abcdef"};
    const QStringList kept = {"Veldrin.xml", "Veldrin.xml.backup", "Veldrin.xml.saving-AbC12",
                              "Veldrin.xml.saving-AbC1234", "Veldrin.xml.saving-AbC12!",
                              "Other.xml.saving-AbC123", "PROJECTS/Plant1/ParGen.xml",
                              "PROJECTS/Plant1/ParGen.xml.orig12", "PROJECTS/Plant1/bin/firmware.bin.saving-abcdef",
                              "PROJECTS/Plant1/bin/bank_K.bin.saving-held00"};
    for (const QString& name : stale + kept)
        Write(Path(name), "x");
    // A folder and a link named like ours were not made by the writer.
    QDir().mkdir(Path("PROJECTS/Plant1/ParGen.xml.saving-folder"));
    ASSERT_TRUE(QFile::link(elsewhere.filePath("target"), Path("Veldrin.xml.saving-linked")));
    Write(elsewhere.filePath("target"), "x");
    // A save in progress in another configurator holds its temporary file locked.
    const int held = ::open(QFile::encodeName(Path("PROJECTS/Plant1/bin/bank_K.bin.saving-held00")).constData(),
                            O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    Remove_Stale_Saves(values);
    ::close(held);

    for (const QString& name : stale)
        EXPECT_FALSE(QFileInfo::exists(Path(name))) << name.toStdString();
    for (const QString& name : kept)
        EXPECT_TRUE(QFileInfo::exists(Path(name))) << name.toStdString();
    EXPECT_TRUE(QFileInfo(Path("PROJECTS/Plant1/ParGen.xml.saving-folder")).isDir());
    EXPECT_TRUE(QFileInfo(Path("Veldrin.xml.saving-linked")).isSymLink());
    EXPECT_EQ(Read(elsewhere.filePath("target")), "x");
}

TEST_F(SavedFiles, CleaningAWorkspaceWithoutProjectsFolderDoesNothing)
{
    ProgramValues values;
    values.Workspace_Dir = workspace.path();
    values.Projects_Dir = Path("PROJECTS");
    Write(Path("Veldrin.xml"), "x");
    Remove_Stale_Saves(values);
    EXPECT_EQ(Entries("."), QStringList{"Veldrin.xml"});
}

}  // namespace

// Another configurator starting up cleans the folder just after this one created its temporary
// file and before it locked it: the save goes on under a new name and nothing is lost.
TEST_F(SavedFiles, SaveSurvivesACleanUpBetweenCreatingAndLockingItsTemporaryFile)
{
    Write(Path("Veldrin.xml"), "old");
    const Atomic_File_Calls system = System_Atomic_File_Calls();
    Atomic_File_Calls calls = system;
    int cleanUps = 0;
    calls.Open = [&](const char* path, int flags, mode_t mode) {
        const int fd = system.Open(path, flags, mode);
        if (fd >= 0 && (flags & O_CREAT) && cleanUps++ == 0)
            Remove_Stale_Temporary_Files(Path("Veldrin.xml"));
        return fd;
    };
    Set_Atomic_File_Calls(std::move(calls));
    QString error;
    const bool saved = Write_File_Atomically(Path("Veldrin.xml"), "new", &error);
    Set_Atomic_File_Calls(system);

    EXPECT_TRUE(saved) << error.toStdString();
    EXPECT_EQ(cleanUps, 2) << "a second temporary file after the first was taken";
    EXPECT_EQ(Read(Path("Veldrin.xml")), "new");
    EXPECT_EQ(Entries("."), QStringList{"Veldrin.xml"});
}
