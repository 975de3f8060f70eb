// Runs the real configurator from a folder of its own, as a user would start it.
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>

namespace {

QString Installed_Copy(const QTemporaryDir& dir)
{
    const QString source = qEnvironmentVariable("BIN_DIR") + "/configurator";
    const QString target = dir.filePath("configurator");
    EXPECT_TRUE(QFile::copy(source, target)) << source.toStdString();
    QFile::setPermissions(target, QFile::permissions(source));
    return target;
}

bool Wait_For(const std::function<bool()>& condition, int ms)
{
    for (int waited = 0; waited < ms; waited += 20) {
        if (condition())
            return true;
        QThread::msleep(20);
    }
    return condition();
}

TEST(ConfiguratorProcess, StartsInAnEmptyFolderAndSavesOnSigterm)
{
    QTemporaryDir dir;
    const QString program = Installed_Copy(dir);
    QProcess process;
    process.setWorkingDirectory(dir.path());
    process.start(program, {"-platform", "offscreen"});
    ASSERT_TRUE(process.waitForStarted());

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
    EXPECT_TRUE(written.startsWith("<Conf_Settings>")) << written.toStdString();
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(written));
    const QDomElement root = doc.documentElement();
    QStringList order;
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        for (QDomElement leaf = e.firstChildElement(); !leaf.isNull(); leaf = leaf.nextSiblingElement())
            order << e.tagName() + "/" + leaf.tagName() + "=" + leaf.text();
    EXPECT_EQ(order, QStringList({"lastproj/projectname=", "lastipadd/ipaddress=192.168.2.205",
                                  "lastlang/language=English", "lastinternet/enable_internet=0",
                                  "lastinternet/enable_update=0"}));
}

// After a signal nobody may be there to answer a box: the reason goes to standard error and
// the program ends.
TEST(ConfiguratorProcess, SettingsThatCannotBeWrittenAfterSigtermAreReportedOnStandardError)
{
    QTemporaryDir dir;
    const QString program = Installed_Copy(dir);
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
    EXPECT_TRUE(QDir(dir.filePath("Veldrin.xml/kept")).exists());
}

}  // namespace
