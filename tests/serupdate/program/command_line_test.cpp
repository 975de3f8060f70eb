// The command line of the real serupdate: one that cannot run, the usage without a display, a
// line that asks for nothing, and no parameters at all.

#include "device_options.h"
#include "sim_device.h"
#include "updater_process.h"
#include "updater_test_support.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// A command line that cannot be run is named with the usage and exit status 2, with or without the
// scripted mode, before anything is opened, read or written: the port is never asked, the image
// never replaced, and no record or trace is begun.
TEST(UpdaterProgram, ACommandLineThatCannotRunTouchesNothing)
{
    SimDevice device(Quick);
    Workspace workspace;
    const QByteArray image = Test_Bytes(300, 60);
    Write_Test_File(workspace.Project(), image);
    Write_Test_File(workspace.Firmware("fw_rpm.sim"), Test_Bytes(300, 61));
    const QStringList good = workspace.Parameters(device.Port(), "NO NO NO PR");
    const auto with = [&good](int position, const QString& value) {
        QStringList line = good;
        line[position - 1] = value;
        return line;
    };
    const struct {
        QStringList parameters;
        const char* problem;
    } cases[] = {
        {with(4, "PWW"), "parameter 4 (PW|NO) is \"PWW\": it must be \"PW\" or \"NO\""},
        {with(4, QString(10000, 'W')), "parameter 4 (PW|NO) is \"WWWWWWWWWWWWWWWWWWWW...(9960 more)"},
        {with(8, "2"), "parameter 8 (HARDWARE_TYPE) is \"2\": it must be \"0\" or \"1\""},
        {with(8, "99999999999999999999"), "parameter 8 (HARDWARE_TYPE) is \"99999999999999999999\""},
        {good.mid(0, 3), "parameter 4 (PW|NO) is missing: 3 of the eight given"},
        {good + QStringList{"x"}, "9 parameters given, eight expected"},
    };
    const QString recordPath = workspace.Root.filePath("result.json");
    const QString tracePath = workspace.Root.filePath("trace.txt");
    for (const auto& c : cases) {
        for (const bool unattended : {true, false}) {
            SCOPED_TRACE(std::string(c.problem) + (unattended ? ", scripted" : ", with its window"));
            Updater updater(c.parameters, unattended, {{"SERUPDATE_RESULT", recordPath}, {"SERUPDATE_TRACE", tracePath}},
                            true);
            ASSERT_TRUE(updater.Finish(60000));
            EXPECT_EQ(updater.ExitCode(), 2);
            const QString errors = updater.Errors();
            EXPECT_TRUE(errors.contains(QString("serupdate: ") + c.problem)) << errors.toStdString();
            EXPECT_TRUE(errors.contains("usage: serupdate PORT FW|NO FR|NO PW|NO PR|NO")) << errors.toStdString();
            EXPECT_TRUE(updater.Lines().isEmpty());
        }
    }
    EXPECT_EQ(device.Counted().Requests, 0) << "the port was never opened";
    EXPECT_EQ(Read_Test_File(workspace.Project()), image) << "the image was neither read into nor replaced";
    EXPECT_FALSE(QFileInfo::exists(recordPath));
    EXPECT_FALSE(QFileInfo::exists(tracePath));
    EXPECT_TRUE(Read_Back_Files(workspace.ProjectFolder()).isEmpty());
}

// Without a display: --help and -h still print the usage and end with 0; anything else says in one
// line what to set and ends with 2, never with the toolkit's abort.
TEST(UpdaterProgram, HelpNeedsNoDisplayAndNoDisplayIsSaidInOneLine)
{
    Workspace workspace;
    const Updater::Settings noDisplay{{"QT_QPA_PLATFORM", QString()}, {"DISPLAY", QString()}, {"WAYLAND_DISPLAY", QString()}};
    for (const char* help : {"--help", "-h"}) {
        SCOPED_TRACE(help);
        Updater updater({help}, false, noDisplay, true);
        ASSERT_TRUE(updater.Finish(60000));
        EXPECT_EQ(updater.ExitCode(), 0);
        EXPECT_TRUE(updater.Text().startsWith(
            "usage: serupdate PORT FW|NO FR|NO PW|NO PR|NO FIRMWARE_FOLDER/ PROJECT_FILE HARDWARE_TYPE\n"));
        EXPECT_TRUE(updater.Text().contains("SERUPDATE_EXIT_WHEN_DONE=1"));
        EXPECT_EQ(updater.Errors(), "");
    }
    for (const QStringList& parameters : {QStringList{}, workspace.Parameters("/dev/null", "FW NO NO NO")}) {
        Updater updater(parameters, true, noDisplay, true);
        ASSERT_TRUE(updater.Finish(60000));
        EXPECT_EQ(updater.ExitCode(), 2);
        EXPECT_EQ(updater.Errors(), "serupdate: no display: set DISPLAY or WAYLAND_DISPLAY to a desktop session, or "
                                    "QT_QPA_PLATFORM=offscreen to run without a window\n");
        EXPECT_TRUE(updater.Lines().isEmpty());
    }
    // The toolkit's own option is a way to show windows too.
    Updater offscreen(QStringList{"-platform", "offscreen"} + workspace.Parameters("/dev/null", "NO FR NO PR"), true,
                      noDisplay, true);
    ASSERT_TRUE(offscreen.Finish(60000));
    EXPECT_EQ(offscreen.Lines(), QStringList{"Error!!! No update must do into device."});
    EXPECT_EQ(offscreen.ExitCode(), 2);
}

TEST(UpdaterProgram, NothingToDoEndsAfterTheErrorMessage)
{
    Workspace workspace;
    Updater updater(workspace.Parameters("/dev/null", "NO FR NO PR"));
    ASSERT_TRUE(updater.Finish(30000));
    EXPECT_EQ(updater.Lines(), QStringList{"Error!!! No update must do into device."});
    EXPECT_EQ(updater.ExitCode(), 2);
}

TEST(UpdaterProgram, WithoutParametersTheServicePanelWaits)
{
    Updater updater({});
    ASSERT_TRUE(updater.Process.waitForStarted(30000));
    EXPECT_FALSE(updater.Finish(2500)) << "no sequence runs, so nothing ends the program";
    EXPECT_TRUE(updater.Lines().isEmpty());
}

}  // namespace
