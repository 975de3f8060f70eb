// Where the workspace lies, for a program folder that can be written, one that cannot, and the package.

#include "shell/workspace.h"

#include "bound_by_permissions.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

namespace {

// A program folder with shipped language files, and a user whose data folder is a temporary one.
class WorkspaceChoice : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(program.isValid() && data.isValid());
        // Kept for TearDown, because the environment belongs to the whole process and would
        // otherwise carry over into later tests.
        oldData = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
        Write(program.filePath("LANGUAGE/English.lng"), "STR000 = shipped English\n");
        Write(program.filePath("LANGUAGE/Deutsch.lng"), "STR000 = shipped Deutsch\n");
        Write(program.filePath("LANGUAGE/Deutsch.bmp"), "BM flag");
        // A subfolder among the language files; the seeding test expects that it is not copied.
        QDir().mkpath(program.filePath("LANGUAGE/old"));
    }
    // If the variable was unset before, it comes back as an empty one, which Per_User_Workspace
    // treats the same way.
    void TearDown() override { qputenv("XDG_DATA_HOME", oldData); }

    static void Write(const QString& path, const QByteArray& content)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }
    // The marker text tells a missing file from an empty one and shows up in the failure message.
    static QByteArray Read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    QString User(const QString& name) const { return data.filePath("veldrin-configurator/" + name); }

    QTemporaryDir program;
    QTemporaryDir data;
    QByteArray oldData;
    // Fixed answers in place of Folder_Writable, so the result does not depend on the account
    // running the tests; root, for one, may write almost anywhere.
    static bool Writable(const QString&) { return true; }
    static bool Read_Only(const QString&) { return false; }
};

TEST_F(WorkspaceChoice, WritableProgramFolderIsTheWorkspaceAsItStands)
{
    EXPECT_EQ(Open_Workspace(program.path(), Writable), program.path());
    // No per-user folder may appear when the program folder is used, and the next line shows that
    // no MASTER folder is made there either.
    EXPECT_TRUE(QDir(data.path()).isEmpty());
    EXPECT_FALSE(QDir(program.filePath("MASTER")).exists());
}

TEST_F(WorkspaceChoice, ReadOnlyProgramFolderGivesTheSeededPerUserWorkspace)
{
    EXPECT_EQ(Open_Workspace(program.path(), Read_Only), data.filePath("veldrin-configurator"));
    EXPECT_TRUE(QDir(User("MASTER")).exists());
    EXPECT_TRUE(QDir(User("MASTER")).isEmpty());
    // Files of both kinds are copied. The filter lists folders too, so "old" would show up here
    // had it been taken along.
    EXPECT_EQ(QDir(User("LANGUAGE")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList({"Deutsch.bmp", "Deutsch.lng", "English.lng"}));
    EXPECT_EQ(Read(User("LANGUAGE/Deutsch.lng")), "STR000 = shipped Deutsch\n");
    EXPECT_EQ(Read(User("LANGUAGE/Deutsch.bmp")), "BM flag");
    // Nothing is written into the program folder.
    EXPECT_EQ(QDir(program.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList({"LANGUAGE"}));
}

TEST_F(WorkspaceChoice, LaterStartsNeverReplaceTheUsersFiles)
{
    // The first start seeds the user's folder; the changes below are then made to its result.
    Open_Workspace(program.path(), Read_Only);
    Write(User("LANGUAGE/English.lng"), "STR000 = the user's own words\n");
    Write(User("LANGUAGE/Francais.lng"), "STR000 = Bonjour\n");
    Write(User("MASTER/fw_rpm.sim"), "firmware");
    // A newer package ships changed and added files.
    Write(program.filePath("LANGUAGE/English.lng"), "STR000 = newer English\n");
    // Italiano is new to the user and must be added by the next start, while the changed English
    // must not replace the user's file of that name.
    Write(program.filePath("LANGUAGE/Italiano.lng"), "STR000 = Italiano\n");
    Write(program.filePath("LANGUAGE/Polski.lng"), "STR000 = Polski\n");
    // The user's link to a file not made yet is the user's too.
    QFile::link(data.filePath("elsewhere.lng"), User("LANGUAGE/Polski.lng"));

    EXPECT_EQ(Open_Workspace(program.path(), Read_Only), data.filePath("veldrin-configurator"));
    EXPECT_EQ(Read(User("LANGUAGE/English.lng")), "STR000 = the user's own words\n");
    EXPECT_EQ(Read(User("LANGUAGE/Francais.lng")), "STR000 = Bonjour\n");
    EXPECT_EQ(Read(User("LANGUAGE/Italiano.lng")), "STR000 = Italiano\n");
    EXPECT_EQ(Read(User("MASTER/fw_rpm.sim")), "firmware");
    // QFile::exists() follows links and reports a dangling one as missing. A copy decided on that
    // alone could write through the link and create this target, so the link itself has to count
    // as present.
    EXPECT_FALSE(QFile::exists(data.filePath("elsewhere.lng")));
    EXPECT_TRUE(QFileInfo(User("LANGUAGE/Polski.lng")).isSymLink());
}

// The installed programs as the package lays them out: the program folder holds only programs, the
// shipped languages lie in the data folder beside it.
TEST_F(WorkspaceChoice, InstalledProgramsAlwaysGetTheSeededPerUserWorkspace)
{
    QTemporaryDir usr;
    // Open_Workspace is given only this path and has to find the shared language folder from it.
    const QString programs = usr.filePath("lib/veldrin-configurator");
    const QString shipped = usr.filePath("share/veldrin-configurator/LANGUAGE");
    Write(programs + "/configurator", "program");
    // Left beside the programs as an older package laid them out: no longer a source of languages.
    Write(programs + "/LANGUAGE/English.lng", "STR000 = old English\n");
    Write(shipped + "/Italiano.lng", "STR000 = shipped Italiano\n");
    Write(shipped + "/Italiano.bmp", "BM flag");
    const struct {
        const char* user;
        Writable_Check writable;
    } cases[] = {
        {"a user who may write the program folder, as root may", Folder_Writable},
        {"a user who may not", Read_Only},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user);
        // Without this the second round would find the files seeded by the first and prove nothing
        // about its own seeding.
        QDir(data.filePath("veldrin-configurator")).removeRecursively();
        // With Program_Setup::Installed the writable check must not decide: the first case really
        // may write the folder, yet the per-user workspace is expected in both.
        EXPECT_EQ(Open_Workspace(programs, c.writable, Program_Setup::Installed), data.filePath("veldrin-configurator"));
        EXPECT_TRUE(QDir(User("MASTER")).exists());
        EXPECT_EQ(QDir(User("LANGUAGE")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  QStringList({"Italiano.bmp", "Italiano.lng"}));
        EXPECT_EQ(Read(User("LANGUAGE/Italiano.lng")), "STR000 = shipped Italiano\n");
        // The default sorting ignores case, hence "configurator" before "LANGUAGE". Any folder
        // created beside the programs would lengthen the list.
        EXPECT_EQ(QDir(programs).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  QStringList({"configurator", "LANGUAGE"}));
    }
}

TEST(PerUserWorkspace, FollowsXdgDataHomeElseTheHomeFolder)
{
    const QByteArray oldData = qgetenv("XDG_DATA_HOME"), oldHome = qgetenv("HOME");
    qputenv("HOME", "/home/tech");
    // A trailing slash must not be doubled. An empty, relative or unset XDG_DATA_HOME falls back
    // to .local/share below HOME, as the XDG rules ask for.
    const struct {
        const char* dataHome;
        const char* expected;
    } cases[] = {
        {"/srv/data", "/srv/data/veldrin-configurator"},
        {"/srv/data/", "/srv/data/veldrin-configurator"},
        {"", "/home/tech/.local/share/veldrin-configurator"},
        {"relative/data", "/home/tech/.local/share/veldrin-configurator"},
        {nullptr, "/home/tech/.local/share/veldrin-configurator"},
    };
    for (const auto& c : cases) {
        if (c.dataHome)
            qputenv("XDG_DATA_HOME", c.dataHome);
        else
            qunsetenv("XDG_DATA_HOME");
        EXPECT_EQ(Per_User_Workspace(), c.expected) << (c.dataHome ? c.dataHome : "(unset)");
    }
    // There is no fixture here to restore the environment. The loop uses EXPECT, which does not
    // leave the test, so a failed case still gets to these lines.
    qputenv("XDG_DATA_HOME", oldData);
    qputenv("HOME", oldHome);
}

// Every way the per-user workspace can be unusable is found at start, with the place and the
// reason; the checks run bound by permissions, as for a user who is not root.
TEST_F(WorkspaceChoice, UnusableWorkspaceIsFoundWithItsPlaceAndReason)
{
    const QString workspace = data.filePath("veldrin-configurator");
    // `arrange` spoils the fresh data folder in one way, and `problem` is the full text expected
    // back, the path followed by the system's reason. An empty text means the workspace can be
    // used.
    struct Case {
        const char* name;
        std::function<void()> arrange;
        QString problem;
    } const cases[] = {
        {"data folder is a regular file",
         [&] { Write(data.filePath("file"), "x"); qputenv("XDG_DATA_HOME", QFile::encodeName(data.filePath("file"))); },
         data.filePath("file/veldrin-configurator") + ": Not a directory"},
        {"a folder of it is a regular file", [&] { Write(workspace + "/PROJECTS", "x"); },
         workspace + "/PROJECTS: Not a directory"},
        {"read-only folder",
         [&] { QDir().mkpath(workspace); ::chmod(QFile::encodeName(workspace).constData(), 0555); },
         workspace + ": Permission denied"},
        {"link to a folder the user may not write",
         [&] {
             // The problem is expected under the path of the link, the place the program works
             // with, and not under the target "locked".
             QDir().mkpath(data.filePath("locked"));
             ::chmod(QFile::encodeName(data.filePath("locked")).constData(), 0555);
             QFile::link(data.filePath("locked"), workspace);
         },
         workspace + ": Permission denied"},
        {"a folder of it may not be written",
         [&] { QDir().mkpath(workspace + "/DOWNLOAD"); ::chmod(QFile::encodeName(workspace + "/DOWNLOAD").constData(), 0555); },
         workspace + "/DOWNLOAD: Permission denied"},
        {"usable", [] {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty data folder, and the variable is set again because the
        // first case points it at a file.
        QDir(data.path()).removeRecursively();
        QDir().mkpath(data.path());
        qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
        c.arrange();
        // The last case expects an empty text, so the start value must differ from it; otherwise a
        // check that never ran would pass.
        QString problem = "not checked";
        // Both steps run with the restricted rights: choosing and seeding the workspace may
        // already fail, and Make_Workspace_Folders then has to report why.
        Run_Bound_By_Permissions([&] { problem = Make_Workspace_Folders(Open_Workspace(program.path(), Read_Only)); });
        EXPECT_EQ(problem, c.problem);
        // Write permission comes back before the next round, which could not remove the contents
        // of a read-only folder as an ordinary user. For paths that a case did not create, chmod
        // merely fails, and that is ignored.
        for (const char* folder : {"", "/DOWNLOAD", "/locked"})
            ::chmod(QFile::encodeName(workspace + folder).constData(), 0755);
        ::chmod(QFile::encodeName(data.filePath("locked")).constData(), 0755);
    }
    // Looks at what the last, usable case left behind: an empty problem text has to mean that all
    // four folders are there.
    EXPECT_TRUE(QDir(workspace + "/MASTER").exists() && QDir(workspace + "/PROJECTS").exists()
                && QDir(workspace + "/LANGUAGE").exists() && QDir(workspace + "/DOWNLOAD").exists());
}

TEST(FolderWritable, MissingFolderIsNotWritable)
{
    // A missing folder counts as not writable even though its parent could take a new one.
    QTemporaryDir dir;
    EXPECT_TRUE(Folder_Writable(dir.path()));
    EXPECT_FALSE(Folder_Writable(dir.filePath("missing")));
}

}  // namespace
