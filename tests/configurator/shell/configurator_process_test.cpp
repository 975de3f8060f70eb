// Runs the real configurator from a folder of its own, as a user would start it.
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Puts a runnable copy of the program from BIN_DIR into `folder`, so that what it creates beside
// itself stays in the test's temporary folder. A failed copy is only recorded: ASSERT needs a
// function returning void, so the caller goes on with a path that holds no program.
QString Installed_Copy(const QString& folder)
{
    const QString source = qEnvironmentVariable("BIN_DIR") + "/configurator";
    const QString target = folder + "/configurator";
    EXPECT_TRUE(QFile::copy(source, target)) << source.toStdString();
    QFile::setPermissions(target, QFile::permissions(source));
    return target;
}

// Checks the condition every 20 ms; 20000 ms thus allows 1000 checks with a sleep after each. Only
// the sleeps are counted, so a slow condition stretches the wait beyond `ms`.
bool Wait_For(const std::function<bool()>& condition, int ms)
{
    for (int waited = 0; waited < ms; waited += 20) {
        if (condition())
            return true;
        QThread::msleep(20);
    }
    // One more look after the last sleep; with `ms` at 0 it is the only one.
    return condition();
}

TEST(ConfiguratorProcess, StartsInAnEmptyFolderAndSavesOnSigterm)
{
    QTemporaryDir dir;
    const QString program = Installed_Copy(dir.path());
    QProcess process;
    process.setWorkingDirectory(dir.path());
    process.start(program, {"-platform", "offscreen"});
    ASSERT_TRUE(process.waitForStarted());

    // The appearance of DOWNLOAD serves as the sign that the program is up. A SIGTERM that came
    // before the program handles it would kill it, and exitStatus would be CrashExit.
    ASSERT_TRUE(Wait_For([&] { return QDir(dir.filePath("DOWNLOAD")).exists(); }, 20000));
    for (const char* folder : {"MASTER", "PROJECTS", "LANGUAGE", "DOWNLOAD"})
        EXPECT_TRUE(QDir(dir.filePath(folder)).exists()) << folder;

    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    ASSERT_TRUE(process.waitForFinished(20000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);

    QFile file(dir.filePath("Veldrin.xml"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    // Compared as raw bytes, because the parser below would also accept an XML declaration in
    // front of the root element.
    EXPECT_TRUE(written.startsWith("<Conf_Settings>")) << written.toStdString();
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(written));
    const QDomElement root = doc.documentElement();
    // Flattens the two levels below the root into "parent/leaf=text" in document order, so the
    // comparison covers the order of the elements as well as their values. An empty leaf `port` in
    // `lastport` becomes "lastport/port=".
    QStringList order;
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        for (QDomElement leaf = e.firstChildElement(); !leaf.isNull(); leaf = leaf.nextSiblingElement())
            order << e.tagName() + "/" + leaf.tagName() + "=" + leaf.text();
    // The folder held no settings, so these are the values of a first start; empty ones are still
    // written as elements.
    EXPECT_EQ(order, QStringList({"lastproj/projectname=", "lastipadd/ipaddress=192.168.2.205",
                                  "lastlang/language=English", "lastinternet/enable_internet=0",
                                  "lastinternet/enable_update=0", "lastport/port="}));
}

// After a signal nobody may be there to answer a box: the reason goes to standard error and
// the program ends.
TEST(ConfiguratorProcess, SettingsThatCannotBeWrittenAfterSigtermAreReportedOnStandardError)
{
    QTemporaryDir dir;
    const QString program = Installed_Copy(dir.path());
    // A folder with content in place of the settings file cannot be replaced, whoever runs the test.
    ASSERT_TRUE(QDir().mkpath(dir.filePath("Veldrin.xml/kept")));
    QProcess process;
    process.setWorkingDirectory(dir.path());
    process.start(program, {"-platform", "offscreen"});
    ASSERT_TRUE(process.waitForStarted());
    ASSERT_TRUE(Wait_For([&] { return QDir(dir.filePath("DOWNLOAD")).exists(); }, 20000));

    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    ASSERT_TRUE(process.waitForFinished(20000)) << "the program waited for an answer";
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    const QString errors = QString::fromLocal8Bit(process.readAllStandardError());
    EXPECT_TRUE(errors.contains("The settings could not be saved in " + dir.filePath("Veldrin.xml")))
        << errors.toStdString();
    // The failed save must leave alone what stood in the place of the file.
    EXPECT_TRUE(QDir(dir.filePath("Veldrin.xml/kept")).exists());
}

// Gives the folder back its owner's write permission, so that the temporary folder can go.
struct Writable_Again {
    QString Folder;
    ~Writable_Again() { ::chmod(QFile::encodeName(Folder).constData(), 0755); }
};

// An installed program: the user may not write its folder, so the workspace is made in the user's
// data folder. Root may write anywhere, so a test run by root starts the program as nobody.
TEST(ConfiguratorProcess, ReadOnlyProgramFolderPutsTheWorkspaceInTheUsersDataFolder)
{
    QTemporaryDir base;
    // QTemporaryDir gives access to its owner only; without this, a program started as nobody
    // could not reach the folders below.
    ASSERT_TRUE(::chmod(QFile::encodeName(base.path()).constData(), 0755) == 0);
    const QString programDir = base.filePath("program"), home = base.filePath("home");
    ASSERT_TRUE(QDir().mkpath(programDir + "/LANGUAGE") && QDir().mkpath(home));
    QFile shipped(programDir + "/LANGUAGE/Deutsch.lng");
    ASSERT_TRUE(shipped.open(QIODevice::WriteOnly));
    shipped.write("STR015 = Neue Konfiguration\n");
    shipped.close();
    const QString program = Installed_Copy(programDir);

    QString command = program;
    QStringList arguments = {"-platform", "offscreen"};
    // Declared after `base` and so destroyed before it, also when an ASSERT or the skip leaves the
    // test early.
    Writable_Again restore{programDir};
    if (::geteuid() == 0) {
        const QString setpriv = QStandardPaths::findExecutable("setpriv");
        if (setpriv.isEmpty())
            GTEST_SKIP() << "root may write every folder, and setpriv is missing to start the program as nobody";
        // The program folder stays root's, but nobody must own the home folder to create the
        // workspace in it.
        ASSERT_EQ(::chown(QFile::encodeName(home).constData(), 65534, 65534), 0);
        // setpriv replaces itself with the program, so the process id stays the same and the
        // SIGTERM below reaches the configurator. Clearing the groups drops root's supplementary
        // ones, which could still grant access.
        arguments = QStringList({"--reuid=65534", "--regid=65534", "--clear-groups", program}) + arguments;
        command = setpriv;
    } else {
        // Only now, since the language file and the program had to be written there first.
        ASSERT_EQ(::chmod(QFile::encodeName(programDir).constData(), 0555), 0);
    }

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home);
    // A value inherited from the tester's session would take precedence over HOME and lead the
    // program away from the path expected below.
    environment.remove("XDG_DATA_HOME");
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(home);
    process.start(command, arguments);
    ASSERT_TRUE(process.waitForStarted());

    const QString workspace = home + "/.local/share/veldrin-configurator";
    // Kept and asserted only after the program has ended, so that a failure does not leave it
    // running and can show all it wrote to standard error.
    const bool made = Wait_For([&] { return QDir(workspace + "/DOWNLOAD").exists(); }, 20000);
    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    ASSERT_TRUE(process.waitForFinished(20000));
    ASSERT_TRUE(made) << process.readAllStandardError().toStdString();
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();

    for (const char* folder : {"MASTER", "PROJECTS", "LANGUAGE", "DOWNLOAD"})
        EXPECT_TRUE(QDir(workspace + "/" + folder).exists()) << folder;
    EXPECT_TRUE(QDir(workspace + "/MASTER").isEmpty());
    EXPECT_TRUE(QFile::exists(workspace + "/Veldrin.xml"));
    QFile copied(workspace + "/LANGUAGE/Deutsch.lng");
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    // The shipped language file must arrive in the workspace byte for byte.
    EXPECT_EQ(copied.readAll(), "STR015 = Neue Konfiguration\n");
    QStringList programFiles = QDir(programDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    programFiles.sort();
    // Just what the test put there: the program left nothing in its own folder. The sort is
    // case-sensitive, so capitals come first.
    EXPECT_EQ(programFiles, QStringList({"LANGUAGE", "configurator"}));
}

}  // namespace
