/*
 * Checks how the main window and its service panel look and which timers they arm for each kind of
 * command line, with no device attached. The arguments alone decide the mode, and with it the
 * visible panel, the window's size and the timer that would begin the work. Most checks read the
 * state right after construction, before the event loop has run, so an armed timer is seen but has
 * not fired. Message boxes go to a list in the fixture, and the last test calls the panel's
 * handlers directly to see them refuse without a worker.
 */
#include "window/service_panel.h"
#include "window/progress_window.h"
#include "window/updater_window.h"
#include "window/updater_messages.h"

#include <QAccessible>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// One intercepted message box, with its kind kept so that errors and warnings can be told apart.
struct Message {
    UpdaterMessage kind;
    QString text;
};

// Collects the message boxes instead of showing them.
class WindowTest : public testing::Test {
protected:
    WindowTest()
    {
        // Installed before a test builds its window, because the constructor itself may already
        // raise a message, as it does when there is nothing to do.
        Set_Updater_Message_Handler([this](UpdaterMessage kind, const QString& text) {
            Messages.push_back({kind, text});
        });
    }
    // The handler captures this fixture, so it must not stay installed once the list is gone.
    ~WindowTest() override { Set_Updater_Message_Handler({}); }

    std::vector<Message> Messages;
};

// Builds a full line of eight arguments in which only the four FW, FR, PW and PR switches vary;
// port, folder, project file and hardware type stay fixed.
QStringList Line(const char* p2, const char* p3, const char* p4, const char* p5)
{
    return {"/dev/null-port", p2, p3, p4, p5, "/fw/", "/proj/bank_A.bin", "0"};
}

TEST_F(WindowTest, WriteModeShowsTheStatusPanel)
{
    Updater_Window window(Line("FW", "NO", "NO", "PR"));
    EXPECT_EQ(window.Mode(), StartMode::Write);
    EXPECT_EQ(window.windowTitle(), "QX20418 Serial Update");
    EXPECT_EQ(window.size(), QSize(402, 162));
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    EXPECT_EQ(window.minimumSize(), window.maximumSize()) << "fixed border";
    // isVisibleTo tells whether the panel would show if the window did; isVisible would be false
    // here, as the window is never shown.
    EXPECT_TRUE(window.Panel_Auto->isVisibleTo(&window));
    EXPECT_FALSE(window.Panel_Button->isVisibleTo(&window));
    EXPECT_EQ(window.L_Version->text(), "Ver. 1.101");
    EXPECT_EQ(window.Progress_Bar->minimum(), 0);
    EXPECT_EQ(window.Progress_Bar->maximum(), 100);
    EXPECT_EQ(window.Progress_Bar->value(), 0);
    // Just one of the two start timers may be armed: this one in write mode, T_Avvio_Down_Auto in
    // read-only mode.
    EXPECT_TRUE(window.Auto_Start_Timer.isActive());
    EXPECT_EQ(window.Auto_Start_Timer.interval(), 300);
    EXPECT_FALSE(window.T_Avvio_Down_Auto.isActive());
    EXPECT_EQ(window.T_Auto.interval(), 100);
    EXPECT_TRUE(Messages.empty());
    // Stopped so that the write sequence cannot begin against the made-up port.
    window.Auto_Start_Timer.stop();
}

TEST_F(WindowTest, ReadOnlyModeStartsTheReadTimer)
{
    // The switches are given in lower case here, so this also shows that their case does not
    // matter.
    Updater_Window window(Line("no", "no", "no", "pr"));
    EXPECT_EQ(window.Mode(), StartMode::ReadOnly);
    EXPECT_EQ(window.size(), QSize(402, 162));
    EXPECT_TRUE(window.T_Avvio_Down_Auto.isActive());
    EXPECT_EQ(window.T_Avvio_Down_Auto.interval(), 300);
    EXPECT_FALSE(window.Auto_Start_Timer.isActive());
    window.T_Avvio_Down_Auto.stop();
}

TEST_F(WindowTest, NothingToDoShowsTheErrorOnce)
{
    // Both read-backs are asked for but neither write, and that counts as nothing to do, whereas
    // "pr" alone in the test above selects read-only mode.
    Updater_Window window(Line("NO", "FR", "NO", "PR"));
    EXPECT_EQ(window.Mode(), StartMode::NothingToDo);
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0].kind, UpdaterMessage::Error);
    EXPECT_EQ(Messages[0].text, "Error!!! No update must do into device.");
    EXPECT_FALSE(window.Auto_Start_Timer.isActive());
    EXPECT_FALSE(window.T_Avvio_Down_Auto.isActive());
}

TEST_F(WindowTest, ServiceModeShowsAnEmptyYellowPanel)
{
    // No arguments at all select the service mode.
    Updater_Window window({});
    EXPECT_EQ(window.Mode(), StartMode::Service);
    EXPECT_EQ(window.size(), QSize(442, 237));
    EXPECT_FALSE(window.Panel_Auto->isVisibleTo(&window));
    ServicePanel* panel = window.Panel_Button;
    EXPECT_TRUE(panel->isVisibleTo(&window));
    EXPECT_EQ(panel->size(), QSize(441, 225));
    EXPECT_EQ(panel->palette().color(QPalette::Window), QColor(255, 255, 0));
    // The panel itself is visible but each of its direct children is hidden, which leaves a plain
    // yellow area; the class name tells which control broke the rule.
    for (const QWidget* control : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        EXPECT_FALSE(control->isVisibleTo(&window)) << control->metaObject()->className();
    EXPECT_FALSE(window.Auto_Start_Timer.isActive());
    EXPECT_FALSE(window.T_Avvio_Down_Auto.isActive());
    // Only the polling runs in this mode; neither start timer may set off a sequence.
    EXPECT_TRUE(window.Poll_Timer.isActive());
    EXPECT_EQ(window.Poll_Timer.interval(), 1000);
    EXPECT_TRUE(window.FProgress->isHidden());
}

TEST_F(WindowTest, ServicePanelCaptions)
{
    Updater_Window window({});
    const ServicePanel& p = *window.Panel_Button;
    // The captions are fixed texts, odd ones such as "Button4" included, so a change to any of
    // them has to be made here as well.
    const std::vector<std::pair<QPushButton*, const char*>> buttons = {
        {p.Init_Button, "Init"},
        {p.Read_Protection_Button, "Read Protection"},
        {p.Read_Program_Button, "Read program memory"},
        {p.Write_Program_Button, "Write program memory"},
        {p.Read_Ext_Pg_Button, "Read ext mem PG"},
        {p.Write_Ext_Pg_Button, "Write ext mem PG"},
        {p.Read_Ext_Var_Button, "Read ext mem Var"},
        {p.Write_Ext_Var_Button, "Write ext mem Var"},
        {p.Read_Ext_Page_Button, "Read ext mem Page"},
        {p.Write_Ext_Page_Button, "Write ext mem Page"},
        {p.Delete_Ext_Memory_Button, "Del ext memory"},
        {p.Reset_Button, "Reset"},
        {p.Test_Request_Button, "Button4"}};
    for (const auto& [button, caption] : buttons) {
        EXPECT_EQ(button->text(), caption);
        // The two Page buttons are the only disabled ones; the comparison expects true for the
        // others and false for these.
        EXPECT_EQ(button->isEnabled(), button != p.Read_Ext_Page_Button && button != p.Write_Ext_Page_Button) << caption;
    }
    EXPECT_EQ(p.Port_Caption->text(), "Com Port:");
    EXPECT_EQ(p.Worker_State->text(), "----");
    EXPECT_EQ(p.Init_Result->text(), "----");
    EXPECT_EQ(p.Protection_Result->text(), "Label9");
    ASSERT_EQ(p.CB_ComPort->count(), 10);
    EXPECT_EQ(p.CB_ComPort->itemText(0), "Com1");
    EXPECT_EQ(p.CB_ComPort->itemText(9), "Com10");
    EXPECT_EQ(p.CB_ComPort->currentText(), "Com1");
    EXPECT_EQ(window.FProgress->windowTitle(), "Progress");
    EXPECT_EQ(window.FProgress->Cancel_Button->text(), "Cancel");
    EXPECT_EQ(window.FProgress->Poll_Timer.interval(), 100);
    EXPECT_FALSE(window.FProgress->Poll_Timer.isActive());
}

TEST_F(WindowTest, ShowStatusPaintsAllThreeLines)
{
    Updater_Window window(Line("FW", "NO", "PW", "NO"));
    window.Auto_Start_Timer.stop();
    // Three different kinds of code in one call show that each line gets its own text and colour:
    // bright green for OK, darker green while writing, red for a failure.
    window.ShowStatus(InitCode::Ok, PhaseCode::WriteInProgress, PhaseCode::FileNotFound);
    EXPECT_EQ(window.LInit->text(), "OK");
    EXPECT_EQ(window.LFirm->text(), "Write in Progress...");
    EXPECT_EQ(window.LProj->text(), "File Project not found");
    EXPECT_EQ(window.LInit->palette().color(QPalette::WindowText), QColor(0, 255, 0));
    EXPECT_EQ(window.LFirm->palette().color(QPalette::WindowText), QColor(0, 128, 0));
    EXPECT_EQ(window.LProj->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_TRUE(window.LInit->font().bold());
    // Status gives back the codes last passed to ShowStatus.
    EXPECT_EQ(window.Status(), (StatusCodes{InitCode::Ok, PhaseCode::WriteInProgress, PhaseCode::FileNotFound}));

    // Painting again over the earlier lines must replace both text and colour; the three
    // protection codes differ but share one text.
    window.ShowStatus(InitCode::Protection, PhaseCode::FirmwareProtection, PhaseCode::ProjectProtection);
    for (QLabel* line : {window.LInit, window.LFirm, window.LProj}) {
        EXPECT_EQ(line->text(), "PROTECTION");
        EXPECT_EQ(line->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    }
}

// Escape reaches the window through the toolkit's own key path, as a keyboard's would.
void Press_Escape(QWidget& window)
{
    // The key goes to the native window handle, which exists only once the window has been shown.
    QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
}

// With no transfer running, Escape closes the window as its close box does.
TEST_F(WindowTest, EscapeClosesTheWindowWhenNothingRuns)
{
    // Neither of these modes arms a start timer, so no transfer can begin while the wait below
    // runs the event loop.
    Updater_Window service({});
    Updater_Window nothingToDo(Line("NO", "FR", "NO", "PR"));
    for (Updater_Window* window : {&service, &nothingToDo}) {
        window->show();
        // The key is sent only when the window is active, since the focus decides where a key
        // press ends up.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        EXPECT_FALSE(window->Transfer_Runs());
        Press_Escape(*window);
        EXPECT_FALSE(window->isVisible());
    }
}

TEST_F(WindowTest, TheProgressBarsAreNamedForAssistiveTechnology)
{
    Updater_Window window(Line("FW", "NO", "NO", "NO"));
    window.Auto_Start_Timer.stop();
    for (QProgressBar* bar : {window.Progress_Bar, window.FProgress->Progress_Bar}) {
        // Qt owns the interface it returns, so the test must not delete it; null would mean that
        // the bar has none.
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(bar);
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->text(QAccessible::Name), "Progress");
    }
}

// Before any "Init" there is no device to check: every operation but "Init" and "Button4" warns
// "Protection" and touches nothing.
TEST_F(WindowTest, OperationsBeforeInitWarnProtection)
{
    // The pause function does nothing, so no handler can hold up the test by waiting.
    UpdaterDevice device([](int) {});
    Progress_Window progress;
    ServicePanel panel(device, progress, true, "/nowhere");
    int dialogs = 0;
    // Counts its calls and offers a usable name, so a handler that got past the check would show
    // up in the count.
    panel.Set_File_Chooser([&dialogs](FileDialogKind, const QString&) {
        ++dialogs;
        return QString("/nowhere/file.bin");
    });
    // Pointers to the handlers let one loop cover them all, including the two Page handlers whose
    // disabled buttons a user cannot click.
    const std::vector<void (ServicePanel::*)()> guarded = {
        &ServicePanel::Read_Program_Memory_Click, &ServicePanel::Write_Program_Memory_Click,  &ServicePanel::Read_Ext_Memory_Pg_Click,
        &ServicePanel::Write_Ext_Memory_Pg_Click, &ServicePanel::Read_Ext_Memory_Var_Click,  &ServicePanel::Write_Ext_Memory_Var_Click,
        &ServicePanel::Read_Ext_Memory_Page_Click, &ServicePanel::Write_Ext_Memory_Page_Click, &ServicePanel::Delete_Ext_Memory_Click,
        &ServicePanel::Reset_Click};
    for (auto handler : guarded)
        (panel.*handler)();
    // One message for each handler: none stays silent and none warns twice.
    EXPECT_EQ(Messages.size(), guarded.size());
    for (const Message& message : Messages) {
        EXPECT_EQ(message.kind, UpdaterMessage::Warning);
        EXPECT_EQ(message.text, "Protection");
    }
    EXPECT_EQ(dialogs, 0);
    EXPECT_TRUE(progress.isHidden());
    // "Read Protection" was not clicked; the label changed from its first text because the guarded
    // handlers run the same check.
    EXPECT_EQ(panel.Protection_Result->text(), "NO");

    Messages.clear();
    // These two must put up with a missing worker without a warning, and the state label keeps its
    // dashes.
    panel.Test_Request_Click();
    panel.Show_Worker_State();
    EXPECT_TRUE(Messages.empty());
    EXPECT_EQ(panel.Worker_State->text(), "----");
}

}  // namespace
