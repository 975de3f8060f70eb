// The main window running its write sequence against the simulated device. With
// SERUPDATE_SCREENSHOT=<file.png> it also saves a picture of the finished status window.

#include "window/updater_window.h"
#include "sim_device.h"
#include "short_pause.h"
#include "updater_test_support.h"

#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(StatusWindow, SuccessfulUpdateEndsGreen)
{
    SimDevice sim({"--no-pace", "--delay", "0"});
    QTemporaryDir folder;
    Write_Test_File(folder.filePath("fw_rpm.sim"), Test_Bytes(3000, 1));
    Write_Test_File(folder.filePath("bank_A.bin"), Test_Bytes(300, 2));
    Updater_Window window({QString::fromStdString(sim.Port()), "FW", "FR", "PW", "PR", folder.path() + "/",
                     folder.filePath("bank_A.bin"), "0"},
                    Short_Pause);
    QSignalSpy ended(&window, &Updater_Window::Sequence_Ended);
    window.show();
    ASSERT_TRUE(ended.wait(120000));

    EXPECT_EQ(window.Status(), (StatusCodes{InitCode::Ok, PhaseCode::Ok, PhaseCode::Ok}));
    for (QLabel* line : {window.LInit, window.LFirm, window.LProj}) {
        EXPECT_EQ(line->text(), "OK");
        EXPECT_EQ(line->palette().color(QPalette::WindowText), QColor(0, 255, 0));
    }
    EXPECT_EQ(window.Progress_Bar->value(), 100) << "the progress timer's last tick";
    EXPECT_FALSE(window.L_Reason->isVisible()) << "nothing to explain";
    EXPECT_FALSE(window.T_Auto.isActive());
    EXPECT_TRUE(window.isVisible()) << "the window stays open with its final texts";
    EXPECT_EQ(To_Bytes(sim.Read("program", Program_Area, 3000)), Test_Bytes(3000, 1));

    const QString screenshot = qEnvironmentVariable("SERUPDATE_SCREENSHOT");
    if (!screenshot.isEmpty()) {
        EXPECT_TRUE(window.grab().save(screenshot, "PNG"));
    }

    // With its sequence over, Escape closes the window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
}

// A stray Escape during a transfer does nothing: the transfer goes on, the window stays open.
TEST(StatusWindow, EscapeNeverCutsATransfer)
{
    SimDevice sim({"--no-pace", "--delay", "0"});
    QTemporaryDir folder;
    Write_Test_File(folder.filePath("fw_rpm.sim"), Test_Bytes(131072, 4));
    Updater_Window window({QString::fromStdString(sim.Port()), "FW", "NO", "NO", "NO", folder.path() + "/",
                     folder.filePath("bank_A.bin"), "0"},
                    Short_Pause);
    QSignalSpy ended(&window, &Updater_Window::Sequence_Ended);
    bool pressed = false;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (window.LFirm->text() != "Write in Progress..." || !window.isActiveWindow())
            return;
        user.stop();
        sim.Ok("silent on");  // the write stays in the middle, whatever the machine's pace
        ASSERT_EQ(window.Device().Worker()->State.load(), Transfer_State::Writing);
        QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
        pressed = true;
        EXPECT_TRUE(window.isVisible());
        EXPECT_FALSE(window.Closed_Early());
        EXPECT_EQ(window.Device().Worker()->State.load(), Transfer_State::Writing) << "the write goes on";
        window.close();  // the close box still ends it
    });
    user.start(10);
    window.show();
    ASSERT_TRUE(ended.wait(60000));
    EXPECT_TRUE(pressed);
    EXPECT_EQ(window.LFirm->text(), "Interrupted") << "as the record says it";
}

// A device that stops answering keeps the write waiting; closing the window ends the wait, so
// that the program can end.
TEST(StatusWindow, ClosingTheWindowEndsTheTransferWait)
{
    SimDevice sim({"--no-pace", "--delay", "0"});
    QTemporaryDir folder;
    Write_Test_File(folder.filePath("fw_rpm.sim"), Test_Bytes(131072, 3));
    Updater_Window window({QString::fromStdString(sim.Port()), "FW", "FR", "NO", "NO", folder.path() + "/", QString(), "0"},
                    Short_Pause);
    QSignalSpy ended(&window, &Updater_Window::Sequence_Ended);
    // The sequence runs inside the event loop, so the user's close comes from a timer too.
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (window.LFirm->text() != "Write in Progress...")
            return;
        user.stop();
        sim.Ok("silent on");
        window.close();
    });
    user.start(10);
    window.show();
    ASSERT_TRUE(ended.wait(60000));
    EXPECT_FALSE(user.isActive());
    EXPECT_EQ(window.LFirm->text(), "Interrupted");
    EXPECT_EQ(window.Device().Worker()->State.load(), Transfer_State::Idle) << "the write was aborted";
}

// A run that ends otherwise than "OK" shows its lines as results (a phase never reached reads
// "Not Run", as the record and the configurator say it) and, in the bar's place, why and what to do.
TEST(StatusWindow, AFailedRunSaysWhyInTheBarsPlace)
{
    QTemporaryDir folder;
    Write_Test_File(folder.filePath("fw_rpm.sim"), Test_Bytes(300, 5));
    Updater_Window window({folder.filePath("no-such-port"), "FW", "FR", "NO", "NO", folder.path() + "/", QString(), "0"},
                    Short_Pause);
    QSignalSpy ended(&window, &Updater_Window::Sequence_Ended);
    window.show();
    ASSERT_TRUE(ended.wait(60000));
    EXPECT_EQ(window.LInit->text(), "Device Not Found");
    EXPECT_EQ(window.LFirm->text(), "Not Run");
    EXPECT_EQ(window.LProj->text(), "Not Used");
    EXPECT_TRUE(window.L_Reason->isVisible());
    EXPECT_TRUE(window.L_Reason->text().startsWith("The port cannot be opened.")) << window.L_Reason->text().toStdString();
    EXPECT_FALSE(window.Progress_Bar->isVisible());
}

}  // namespace
