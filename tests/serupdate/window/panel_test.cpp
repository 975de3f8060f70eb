// The service panel's handlers and the progress window on a real worker and the simulated device.

#include "window/service_panel.h"
#include "window/progress_window.h"
#include "window/updater_messages.h"
#include "sim_device.h"
#include "short_pause.h"
#include "updater_test_support.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QComboBox>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace {

// The tests seed and check the Var area from this address of the "external" memory on; the 65536
// bytes one test reads there end just below 0x20000.
constexpr uint32_t Var_Area = 0x10000;

struct Dialog_Call {
    FileDialogKind kind;
    QString folder;
};

// Runs the panel's handlers without its buttons or real dialogs: messages and file choices go into
// lists that a test inspects afterwards. A test sets Chosen before the click, since the chooser
// returns whatever it holds at that moment.
class PanelTest : public testing::Test {
protected:
    explicit PanelTest(std::vector<std::string> deviceOptions = {"--no-pace", "--delay", "0"}, bool hardwareXL = false)
        : Sim(std::move(deviceOptions))
        , Panel(Device, Progress, hardwareXL, "/program/folder")
    {
        // Both callbacks capture this fixture and use members declared after Panel, so they are
        // installed in the constructor's body, when every member exists.
        Set_Updater_Message_Handler([this](UpdaterMessage, const QString& text) { Messages << text; });
        Panel.Set_File_Chooser([this](FileDialogKind kind, const QString& folder) {
            Dialogs.push_back({kind, folder});
            return Chosen;
        });
    }
    // The handler would otherwise keep pointing at this fixture after its end; it is dropped while
    // the members still live.
    ~PanelTest() override { Set_Updater_Message_Handler({}); }

    // Connects the panel to the simulated device's port. A failed ASSERT here leaves only this
    // helper, so the calling test still runs on.
    void Init()
    {
        Panel.CB_ComPort->setCurrentText(QString::fromStdString(Sim.Port()));
        Panel.Init_Click();
        ASSERT_EQ(Panel.Init_Result->text(), "Initialized");
    }

    // Waits (generously) until the progress window has hidden itself.
    bool Progress_Ends() { return QTest::qWaitFor([this] { return Progress.isHidden(); }, 120000); }

    // The order of the members matters: Panel is handed Device and Progress and so comes after
    // them, and on the way out it goes first, while the simulated device goes last.
    SimDevice Sim;
    QTemporaryDir Folder;
    UpdaterDevice Device{Short_Pause};
    Progress_Window Progress;
    ServicePanel Panel;
    QStringList Messages;
    std::vector<Dialog_Call> Dialogs;
    QString Chosen;
};

TEST_F(PanelTest, InitReportsWhetherThePortOpened)
{
    // The temporary folder exists but holds no such entry, so opening fails whatever ports the
    // machine has.
    Panel.CB_ComPort->setCurrentText(Folder.filePath("no-such-port"));
    Panel.Init_Click();
    EXPECT_EQ(Panel.Init_Result->text(), "Error in init");
    Init();
    // A second "Init" ends the earlier worker, so the same port opens again.
    Init();
}

TEST_F(PanelTest, ReadVarAreaIntoTheChosenFile)
{
    const QByteArray var = Test_Bytes(65536, 1);
    Sim.Write("external", Var_Area, To_Vector(var));
    Init();
    Chosen = Folder.filePath("var.bin");
    Panel.Read_Ext_Memory_Var_Click();
    ASSERT_EQ(Dialogs.size(), 1u);
    EXPECT_EQ(Dialogs[0].kind, FileDialogKind::Save);
    EXPECT_EQ(Dialogs[0].folder, "/program/folder");
    EXPECT_TRUE(Progress.isVisible());
    // The window hides itself from this timer's ticks, so Progress_Ends can succeed only while the
    // event loop runs.
    EXPECT_TRUE(Progress.Poll_Timer.isActive());
    ASSERT_TRUE(Progress_Ends());
    EXPECT_EQ(Progress.Progress_Bar->value(), 100);
    EXPECT_EQ(Read_Test_File(Chosen), var);
    EXPECT_TRUE(Messages.isEmpty());

    Panel.Show_Worker_State();
    // 65536 bytes in blocks of 128 make the 512; the state is back to 0 after the transfer.
    EXPECT_EQ(Panel.Worker_State->text(), "0  512  0") << "state, blocks, error flag";
}

TEST_F(PanelTest, ReadProgramMemoryTakesTheWholeArea)
{
    const QByteArray program = Test_Bytes(131072, 5);
    Sim.Write("program", Program_Area, To_Vector(program));
    Init();
    Chosen = Folder.filePath("program");
    Panel.Read_Program_Memory_Click();
    ASSERT_TRUE(Progress_Ends());
    EXPECT_EQ(Read_Test_File(Chosen), program) << "1024 blocks";
    // The reads that find the step (three and the 57-byte one), the identity check and the area,
    // with room for a reply a loaded machine waited too long for, asked again.
    EXPECT_GE(Sim.Counted().Reads, 4 + 1 + 1024);
    // With the four spare reads, the count may lie between 1029 and 1033.
    EXPECT_LE(Sim.Counted().Reads, 4 + 1 + 1024 + 4);
}

TEST_F(PanelTest, WritePGAreaFromTheChosenFile)
{
    Chosen = Folder.filePath("pg.bin");
    Write_Test_File(Chosen, Test_Bytes(1000, 2));
    Init();
    Panel.Write_Ext_Memory_Pg_Click();
    ASSERT_EQ(Dialogs.size(), 1u);
    EXPECT_EQ(Dialogs[0].kind, FileDialogKind::Open);
    ASSERT_TRUE(Progress_Ends());
    // The file's 1000 bytes fill seven blocks of 128 (896 bytes) and 104 bytes of an eighth; the
    // write pads that one with 24 zeros, up to 1024.
    EXPECT_EQ(To_Bytes(Sim.Read("external", 0, 1024)), Test_Bytes(1000, 2) + QByteArray(24, '\0'));
}

TEST_F(PanelTest, CancelLeavesTheBlocksReadSoFar)
{
    const QByteArray program = Test_Bytes(131072, 3);
    Sim.Write("program", Program_Area, To_Vector(program));
    Init();
    Chosen = Folder.filePath("program.bin");
    Panel.Read_Program_Memory_Click();
    ASSERT_TRUE(Progress.isVisible());
    // Waiting for five blocks makes sure the cancel falls within the transfer, with something
    // already saved to compare.
    ASSERT_TRUE(QTest::qWaitFor([this] { return Device.Worker()->BlockCount.load() >= 5; }, 60000));
    Progress.Cancel_Button->click();
    ASSERT_TRUE(QTest::qWaitFor([this] { return Progress.isHidden(); }, 5000)) << "the next tick closes the window";
    EXPECT_EQ(Device.Worker()->State.load(), Transfer_State::Idle);

    const QByteArray partial = Read_Test_File(Chosen);
    // Five counted blocks are 640 bytes. More may arrive before the cancel takes hold, hence a
    // lower bound and not an exact size.
    EXPECT_GE(partial.size(), 5 * 128);
    EXPECT_LT(partial.size(), 131072);
    EXPECT_EQ(partial.size() % 128, 0) << "whole blocks only";
    EXPECT_EQ(partial, program.left(partial.size()));
}

TEST_F(PanelTest, ClosingTheProgressWindowAbortsTheTransfer)
{
    Init();
    Chosen = Folder.filePath("pg.bin");
    Panel.Read_Ext_Memory_Pg_Click();
    ASSERT_TRUE(Progress.isVisible());
    // Unlike the Cancel button, closing takes effect at once: state and timer are checked with no
    // turn of the event loop in between.
    Progress.close();
    EXPECT_EQ(Device.Worker()->State.load(), Transfer_State::Idle);
    EXPECT_FALSE(Progress.Poll_Timer.isActive());
}

TEST_F(PanelTest, StartThatFailsShowsNothing)
{
    Init();
    // The folder does not exist, so the file for the read cannot be created and the transfer must
    // not start.
    Chosen = Folder.filePath("missing-folder/program.bin");
    Panel.Read_Program_Memory_Click();
    EXPECT_TRUE(Progress.isHidden());
    EXPECT_TRUE(Messages.isEmpty());

    // An empty name from the chooser stands for a cancelled dialog and must end the handler
    // quietly.
    Chosen.clear();  // the user cancels the dialog
    Panel.Write_Program_Memory_Click();
    EXPECT_TRUE(Progress.isHidden());
    EXPECT_EQ(Device.Worker()->State.load(), Transfer_State::Idle);
}

TEST_F(PanelTest, EraseAndTestRequest)
{
    Sim.Write("external", 0, To_Vector(Test_Bytes(256, 4)));
    Init();
    Panel.Delete_Ext_Memory_Click();
    // Erasing opens no progress window, so the end is seen from the worker's state instead.
    ASSERT_TRUE(QTest::qWaitFor([this] { return Device.Worker()->State.load() == Transfer_State::Idle; }, 30000));
    EXPECT_EQ(Sim.Counted().Erases, 1);
    EXPECT_EQ(To_Bytes(Sim.Read("external", 0, 256)), QByteArray(256, '\xFF'));
    EXPECT_TRUE(Progress.isHidden());

    // Earlier steps have already raised the counter, so the test request is measured as a
    // difference of one.
    const int requests = Sim.Counted().Requests;
    Panel.Test_Request_Click();
    ASSERT_TRUE(QTest::qWaitFor([this] { return Device.Worker()->State.load() == Transfer_State::Idle; }, 30000));
    EXPECT_EQ(Sim.Counted().Requests, requests + 1);
    EXPECT_TRUE(Messages.isEmpty());
}

// "Reset" still reaches a worker that keeps retrying a transfer the device no longer answers.
TEST_F(PanelTest, ResetReturnsAStuckWorkerToIdle)
{
    Init();
    // The device falls silent only after "Init", which needs its answers.
    Sim.Ok("silent on");
    Chosen = Folder.filePath("program.bin");
    Transfer_Worker& worker = *Device.Worker();
    // The worker is driven directly, past the panel's own checks and dialog, so the file name must
    // be set before the start.
    worker.FileName = Chosen.toStdString();
    ASSERT_EQ(worker.StartRead(0, 0), Start_Result::Started);
    // The pause gives the worker time to run into the silence; it must still be reading then, not
    // have given up.
    Sleep_Milliseconds(100);
    ASSERT_EQ(worker.State.load(), Transfer_State::Reading);
    Panel.Reset_Click();
    EXPECT_TRUE(Messages.isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&worker] { return worker.State.load() == Transfer_State::Idle; }, 10000));
}

// The state label shows each request by the number the worker has always shown for it.
TEST_F(PanelTest, StateLabelShowsTheRunningRequestsNumber)
{
    Init();
    Sim.Ok("silent on");  // every request is still waiting for its answer when the label is read
    // Taken after Init, because each "Init" replaces the worker and would leave an older reference
    // dangling.
    Transfer_Worker& worker = *Device.Worker();
    worker.FileName = Folder.filePath("area.bin").toStdString();
    // Each entry pairs a start call with the number expected in the label; the calls are stored
    // and run one at a time in the loop.
    const std::pair<std::function<Start_Result()>, QString> requests[] = {
        {[&] { return worker.StartErase(); }, "4"},
        {[&] { return worker.StartRead(1, 0); }, "5"},
        {[&] { return worker.StartWrite(1, std::vector<uint8_t>(300, 1)); }, "6"},
        {[&] { return worker.StartIdentify(); }, "10"},
        {[&] { return worker.StartTestRequest(); }, "11"},
    };
    for (const auto& [start, number] : requests) {
        ASSERT_EQ(start(), Start_Result::Started) << number.toStdString();
        Panel.Show_Worker_State();
        // The two spaces belong to the match: without them an expected "1" would also accept "10"
        // or "11".
        EXPECT_TRUE(Panel.Worker_State->text().startsWith(number + "  ")) << Panel.Worker_State->text().toStdString();
        // Ends the unanswered request, so that the next start finds an idle worker and is not
        // refused.
        worker.Abort();
    }
    Panel.Show_Worker_State();
    EXPECT_TRUE(Panel.Worker_State->text().startsWith("0  "));
}

class ProtectedPanelTest : public PanelTest {
protected:
    // Identity 37 together with the default hardwareXL of false is the mismatch that the panel
    // must refuse.
    ProtectedPanelTest()
        : PanelTest({"--no-pace", "--delay", "0", "--id", "37"})
    {
    }
};

TEST_F(ProtectedPanelTest, XLBoardOnRPMIsRefused)
{
    Init();
    Chosen = Folder.filePath("program.bin");
    Panel.Read_Program_Memory_Click();
    Panel.Delete_Ext_Memory_Click();
    // One warning for each click. The check comes before the file dialog and before any erase, as
    // the empty list and the zero count below show.
    EXPECT_EQ(Messages, QStringList({"Protection", "Protection"}));
    EXPECT_TRUE(Dialogs.empty());
    EXPECT_TRUE(Progress.isHidden());
    EXPECT_EQ(Sim.Counted().Erases, 0);
}

struct IdentityLabelCase {
    int32_t id;
    const char* label;
};

class IdentityLabel : public testing::TestWithParam<IdentityLabelCase> {};

TEST_P(IdentityLabel, ShowsTheXLCheck)
{
    // Built by hand and not from PanelTest, since the identity changes with each case and the
    // panel must be set up for XL hardware.
    SimDevice sim({"--no-pace", "--delay", "0", "--id", std::to_string(GetParam().id)});
    UpdaterDevice device(Short_Pause);
    Progress_Window progress;
    ServicePanel panel(device, progress, true, QString());
    panel.CB_ComPort->setCurrentText(QString::fromStdString(sim.Port()));
    panel.Init_Click();
    panel.Read_Protection_Click();
    EXPECT_EQ(panel.Protection_Result->text(), GetParam().label);
}

// With XL hardware 37 passes, the identity refused above for a panel without it; 88 and 0 pass
// too, and 5 stands for an identity that does not.
INSTANTIATE_TEST_SUITE_P(Cases, IdentityLabel,
                         testing::Values(IdentityLabelCase{37, "OK"}, IdentityLabelCase{88, "OK"},
                                         IdentityLabelCase{0, "OK"}, IdentityLabelCase{5, "NO"}));

}  // namespace
