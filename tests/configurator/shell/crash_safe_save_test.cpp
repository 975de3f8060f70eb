// Kills a program that saves with the configurator's own writers, first right after each step of
// the writer for each file, then at random moments: every file must always hold one complete
// version, and the next start of the real configurator must leave no temporary file behind.
// CRASH_SAVE_ROUNDS sets the number of random kills (a longer run by hand).
#include "save_versions.h"
#include "widgets/message_box.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <set>
#include <utility>

namespace {

QByteArray Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Every file under `folder`, named from it.
QStringList Files_Under(const QString& folder)
{
    QStringList names;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        names.append(QDir(folder).relativeFilePath(it.next()));
    names.sort();
    return names;
}

const QStringList Managed_Files = {"PROJECTS/Plant/ParGen.xml", "PROJECTS/Plant/bin/bank_A.bin",
                                   "PROJECTS/Plant/bin/bank_K.bin", "Veldrin.xml"};

int Rounds()
{
    bool ok = false;
    const int rounds = qEnvironmentVariableIntValue("CRASH_SAVE_ROUNDS", &ok);
    return ok && rounds > 0 ? rounds : 15;
}

void Expect_One_Complete_Version_Each(const QString& workspace, int round)
{
    const SavedVersion versions[] = {Saved_Version(0), Saved_Version(1)};
    const QByteArray SavedVersion::*parts[] = {&SavedVersion::ParGen, &SavedVersion::Short_Image,
                                               &SavedVersion::Long_Image, &SavedVersion::Settings};
    // The settings file is the last one: the configurator rewrites it at every end.
    for (int i = 0; i < Managed_Files.size() - (round == Rounds() ? 1 : 0); ++i) {
        const QByteArray content = Read(workspace + "/" + Managed_Files[i]);
        EXPECT_TRUE(content == versions[0].*parts[i] || content == versions[1].*parts[i])
            << Managed_Files[i].toStdString() << " after kill " << round << ": " << content.size() << " bytes";
    }
}

// The writer's temporary file when the writer was stopped right after `step` while replacing
// Managed_Files[file]: before the rename it holds nothing, part of, or the whole of a version;
// after the rename it has gone.
void Expect_State_After_Step(const QString& step, const QString& temporary, int file)
{
    const SavedVersion versions[] = {Saved_Version(0), Saved_Version(1)};
    const QByteArray SavedVersion::*parts[] = {&SavedVersion::ParGen, &SavedVersion::Short_Image,
                                               &SavedVersion::Long_Image, &SavedVersion::Settings};
    const QByteArray first = versions[0].*parts[file];
    const QByteArray second = versions[1].*parts[file];
    if (step == "rename" || step == "sync-folder") {
        EXPECT_FALSE(QFileInfo::exists(temporary));
        return;
    }
    const QByteArray written = Read(temporary);
    if (step == "create") {
        EXPECT_TRUE(written.isEmpty()) << written.size() << " bytes";
    } else if (step == "write") {
        const auto part_of = [&](const QByteArray& whole) {
            return !written.isEmpty() && written.size() < whole.size() && whole.startsWith(written);
        };
        EXPECT_TRUE(part_of(first) || part_of(second)) << written.size() << " bytes";
    } else {
        EXPECT_TRUE(written == first || written == second) << written.size() << " bytes";
    }
}

// The temporary files that killed saves left in the workspace.
int Temporary_Files(const QString& workspace)
{
    return int(Files_Under(workspace).size() - Managed_Files.size());
}

TEST(CrashSafeSave, EveryFileIsAlwaysOneCompleteVersionAndTheNextStartCleansUp)
{
    Set_Message_Handler([](MessageKind, const QString& text) {
        ADD_FAILURE() << text.toStdString();
        return MessageAnswer::Ok;
    });
    QTemporaryDir workspace;
    ASSERT_TRUE(QDir().mkpath(Plant_Folder(workspace.path()) + "/bin"));
    ASSERT_TRUE(Save_Version(workspace.path(), 0));

    const QString bin = qEnvironmentVariable("BIN_DIR");

    // Stopped right after each step of the writer, for each file of both versions in turn.
    const QStringList steps = {"create", "write", "sync-file", "rename", "sync-folder"};
    std::set<std::pair<QString, int>> stopped;  // step, file
    for (const QString& step : steps) {
        for (int occurrence = 1; occurrence <= 2 * Managed_Files.size(); ++occurrence) {
            SCOPED_TRACE(step.toStdString() + " " + std::to_string(occurrence));
            const int temporariesBefore = Temporary_Files(workspace.path());
            QProcess saver;
            saver.start(bin + "/save_loop", {workspace.path(), step, QString::number(occurrence)});
            ASSERT_TRUE(saver.waitForFinished(20000)) << saver.errorString().toStdString();
            ASSERT_EQ(saver.exitStatus(), QProcess::CrashExit) << saver.readAllStandardError().toStdString();
            Expect_One_Complete_Version_Each(workspace.path(), 0);
            const QStringList said = QString::fromLocal8Bit(saver.readAllStandardOutput()).split('\n');
            ASSERT_GE(said.size(), 2);
            ASSERT_TRUE(said[1].startsWith("stopped after " + step + " ")) << said[1].toStdString();
            const QString temporary = said[1].section(' ', 3);
            const QString file = QDir(workspace.path()).relativeFilePath(temporary.left(temporary.size() - 14));
            const int index = int(Managed_Files.indexOf(file));
            ASSERT_GE(index, 0) << file.toStdString();
            stopped.insert({step, index});
            Expect_State_After_Step(step, temporary, index);
            const bool before_rename = step == "create" || step == "write" || step == "sync-file";
            EXPECT_EQ(Temporary_Files(workspace.path()), temporariesBefore + (before_rename ? 1 : 0));
        }
    }
    EXPECT_EQ(stopped.size(), size_t(steps.size() * Managed_Files.size()));
    EXPECT_GT(Temporary_Files(workspace.path()), 0);

    for (int round = 0; round < Rounds(); ++round) {
        QProcess saver;
        saver.start(bin + "/save_loop", {workspace.path()});
        ASSERT_TRUE(saver.waitForReadyRead(20000)) << saver.errorString().toStdString();
        QThread::usleep(QRandomGenerator::global()->bounded(1, 40000));
        ::kill(pid_t(saver.processId()), SIGKILL);
        ASSERT_TRUE(saver.waitForFinished(20000));
        Expect_One_Complete_Version_Each(workspace.path(), round);
    }

    // The next start, by the real program from the same folder, ended by a signal once it runs.
    ASSERT_TRUE(QFile::copy(bin + "/configurator", workspace.filePath("configurator")));
    QFile::setPermissions(workspace.filePath("configurator"), QFile::permissions(bin + "/configurator"));
    ASSERT_TRUE(QDir(workspace.filePath("DOWNLOAD")).removeRecursively());
    QProcess configurator;
    configurator.start(workspace.filePath("configurator"), {"-platform", "offscreen"});
    ASSERT_TRUE(configurator.waitForStarted());
    for (int waited = 0; waited < 20000 && !QDir(workspace.filePath("DOWNLOAD")).exists(); waited += 20)
        QThread::msleep(20);
    ::kill(pid_t(configurator.processId()), SIGTERM);
    ASSERT_TRUE(configurator.waitForFinished(20000));
    QFile::remove(workspace.filePath("configurator"));

    // It wrote the settings file anew at its end; the configuration's files it left alone.
    EXPECT_EQ(Files_Under(workspace.path()), Managed_Files);
    Expect_One_Complete_Version_Each(workspace.path(), Rounds());
    Set_Message_Handler({});
}

}  // namespace
