/*
 * Starts the configurator's main window on a temporary workspace folder and checks what it
 * creates, shows and saves there. Tests first lay out folders, Veldrin.xml or language files, then
 * construct Configurator_Window, which loads them into the shared Program_Values(). Clicking
 * Btn_Close writes those values back to Veldrin.xml, where Read_Settings can check them. The order
 * matters: files must be in place before the window is constructed, and a value changed by hand
 * must be changed after it. In the fixture's tests messages go to a recording handler; the last
 * test runs without one and answers the real boxes.
 */
#include "common/program_values.h"
#include "files/settings_file.h"
#include "shell/configurator_windows.h"
#include "shell/main_window.h"
#include "widgets/lb_button.h"
#include "widgets/message_box.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Gives each test its own empty workspace and a record of the messages raised. No window is
// constructed here, because a test has to fill the workspace first.
class MainWindowStart : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(workspace.isValid());
        // Answering Ok at once keeps a message from opening a modal box, which would block the
        // test with nobody there to close it.
        Set_Message_Handler([this](MessageKind kind, const QString& text) {
            shown.push_back({kind, text});
            return MessageAnswer::Ok;
        });
    }
    // The handler holds this fixture's address, so it has to go before the fixture is destroyed; a
    // later message would otherwise write into a dead vector.
    void TearDown() override { Set_Message_Handler({}); }

    // Puts a file into the workspace by relative name, replacing earlier content. Its folder must
    // exist already, so tests make LANGUAGE or MASTER first. The file is closed when the function
    // returns, so a window constructed next reads it whole. A failed assertion here ends only this
    // function, not the calling test.
    void Write(const QString& name, const QByteArray& content)
    {
        QFile file(workspace.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    QString Folder(const char* name) const { return workspace.filePath(QString::fromUtf8(name)); }

    QTemporaryDir workspace;
    // Messages in the order they were raised. It grows for the whole test, so a test that loops
    // has to clear it itself.
    std::vector<std::pair<MessageKind, QString>> shown;
};

// With no Veldrin.xml in the workspace, the values checked here are the built-in defaults.
TEST_F(MainWindowStart, FirstStartMakesTheWorkspaceAndShowsNoConfiguration)
{
    Configurator_Window window(workspace.path());
    for (const char* folder : {"MASTER", "PROJECTS", "LANGUAGE", "DOWNLOAD"})
        EXPECT_TRUE(QDir(Folder(folder)).exists()) << folder;

    const ProgramValues& values = Program_Values();
    EXPECT_EQ(values.Last_IP, "192.168.2.205");
    EXPECT_EQ(values.Language_Name, "English");
    EXPECT_TRUE(values.Project_Dir.isEmpty());
    EXPECT_FALSE(window.Timer_Update->isActive());
    EXPECT_EQ(window.L_Name_Conf->text(), "None Configuration Opened ");
    EXPECT_EQ(window.L_Name_Conf_L2->text(), "Use Step1 to open or create new configuration");
    EXPECT_EQ(window.windowTitle(), "Tavrin - Configurator QX20418 - M-Bus - Repeater ");
    EXPECT_EQ(window.L_SW_Code->text(), "QX20418");
    EXPECT_EQ(window.size(), QSize(694, 352));
    EXPECT_TRUE(shown.empty());
}

// A workspace that cannot be used is said once the window is up, in the chosen language, with the
// place and the reason; a language file from before that text says it in English.
TEST_F(MainWindowStart, UnusableWorkspaceIsSaidAtStart)
{
    Write("PROJECTS", "a file where the folder belongs");
    // Both passes share one workspace: the file blocking PROJECTS stays, and the German pass adds
    // its language file and settings on top.
    for (const bool german : {false, true}) {
        SCOPED_TRACE(german ? "Deutsch" : "English");
        shown.clear();
        if (german) {
            QDir().mkdir(Folder("LANGUAGE"));
            // Only the sentence is translated. The path and the reason after it are the same in
            // both languages.
            Write("LANGUAGE/Deutsch.lng", "STR133 = Der Arbeitsordner kann nicht benutzt werden:\n");
            Write("Veldrin.xml", "<Conf_Settings><lastlang><language>Deutsch</language></lastlang></Conf_Settings>");
        }
        Configurator_Window window(workspace.path());
        EXPECT_TRUE(shown.empty()) << "nothing is said before the window shows";
        window.show();
        // The message arrives through the event loop some time after show(), so events are pumped
        // until it is there. The limit of ten seconds turns a missing message into a failed size
        // check rather than an endless loop.
        for (QDeadlineTimer deadline(10000); shown.empty() && !deadline.hasExpired();)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].first, MessageKind::Error);
        EXPECT_EQ(shown[0].second, QString(german ? "Der Arbeitsordner kann nicht benutzt werden:"
                                                  : "The workspace folder cannot be used; configurations and "
                                                    "settings cannot be saved:")
                                       + "\n" + Folder("PROJECTS") + ": Not a directory");
        // A second show event must not raise the message again; events are processed once more so
        // that a queued repeat would be counted.
        window.hide();
        window.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(shown.size(), 1u) << "said once";
    }
}

TEST_F(MainWindowStart, CaptionsComeFromTheTextTable)
{
    QDir().mkdir(Folder("LANGUAGE"));
    // Just two texts are given, so the other captions below show that a text absent from the file
    // keeps its built-in English wording.
    Write("LANGUAGE/English.lng", "STR015 = Neu\nSTR012 = Info\n");
    Configurator_Window window(workspace.path());
    EXPECT_EQ(window.Btn_New->text(), "Neu");
    EXPECT_EQ(window.Btn_Open->text(), "Open Configuration");
    EXPECT_EQ(window.Btn_CreateBin->text(), "Update Device");
    EXPECT_EQ(window.Btn_Prm_Gen->text(), "Set Communication");
    EXPECT_EQ(window.Btn_Download_Conf->text(), "Download Conf.");
    EXPECT_EQ(window.Btn_Info->toolTip(), "Info");
    EXPECT_EQ(window.Btn_Close->toolTip(), "Close Configurator");
    EXPECT_EQ(window.L_Step_3->text(), "Step 3");
    // The window is never shown, so isVisible() would be false for any label. isVisibleTo() tells
    // whether this one would appear once the window does.
    EXPECT_FALSE(window.L_Step_4->isVisibleTo(&window));
}

TEST_F(MainWindowStart, ExistingFoldersAreLeftAsTheyAre)
{
    QDir().mkdir(Folder("MASTER"));
    Write("MASTER/fw_rpm.sim", "firmware");
    Configurator_Window window(workspace.path());
    QFile kept(Folder("MASTER/fw_rpm.sim"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "firmware");
}

TEST_F(MainWindowStart, RestoresTheConfigurationOfTheLastRun)
{
    QDir().mkpath(Folder("PROJECTS/Plant1/bin"));
    Write("Veldrin.xml", "<Conf_Settings><lastproj><projectname>Plant1</projectname></lastproj></Conf_Settings>");
    Configurator_Window window(workspace.path());
    const ProgramValues& values = Program_Values();
    EXPECT_EQ(values.Project_Dir, Folder("PROJECTS/Plant1"));
    // The path is derived from the project folder alone; no ParGen.xml was written.
    EXPECT_EQ(values.ParGen_Path, Folder("PROJECTS/Plant1/ParGen.xml"));
    EXPECT_EQ(window.L_Name_Conf->text(), "Opened Configuration of the Converter : ");
    EXPECT_EQ(window.L_Name_Conf_L2->text(), "Plant1");
}

TEST_F(MainWindowStart, KeepsTheNameOfAConfigurationWhoseFolderIsMissing)
{
    Write("Veldrin.xml", "<Conf_Settings><lastproj><projectname>Gone</projectname></lastproj></Conf_Settings>");
    {
        // The inner scope destroys this window before the second one starts, as a restart of the
        // program would.
        Configurator_Window window(workspace.path());
        EXPECT_TRUE(Program_Values().Project_Dir.isEmpty());
        EXPECT_EQ(window.L_Name_Conf->text(), "None Configuration Opened ");
        // Closing saves the settings while no project is active. The stored name must survive
        // that, or the configuration could not come back later.
        window.Btn_Close->click();
    }
    EXPECT_EQ(Read_Settings(Folder("Veldrin.xml")).Project_Name, "Gone");

    // Once its folder is back, the configuration becomes active again.
    QDir().mkpath(Folder("PROJECTS/Gone"));
    Configurator_Window window(workspace.path());
    EXPECT_EQ(Program_Values().Project_Dir, Folder("PROJECTS/Gone"));
}

// A hand-edited settings file that no longer parses is said, with its line, once the window shows;
// the configurator starts on its defaults, and the file is put aside, never written over.
TEST_F(MainWindowStart, ASettingsFileThatCannotBeReadIsSaidAndKept)
{
    const QByteArray edited = "<Conf_Settings><lastproj><projectname>Plant1</projectname></lastproj>\n"
                              "<lastipadd><ipaddress>10.0.0.7 & 8</ipaddress></lastipadd></Conf_Settings>";
    Write("Veldrin.xml", edited);
    {
        Configurator_Window window(workspace.path());
        EXPECT_EQ(Program_Values().Last_IP, "192.168.0.88");
        window.show();
        QDeadlineTimer deadline(10000);
        while (shown.empty() && !deadline.hasExpired())
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].first, MessageKind::Error);
        EXPECT_TRUE(shown[0].second.contains(Folder("Veldrin.xml") + ": ")) << shown[0].second.toStdString();
        EXPECT_TRUE(shown[0].second.contains("line 2")) << shown[0].second.toStdString();
        EXPECT_TRUE(shown[0].second.contains(Folder("Veldrin.xml.unreadable"))) << shown[0].second.toStdString();
        // Closing now writes a new Veldrin.xml, so the checks below find two files: the edited one
        // under its new name, byte for byte, and a fresh one that parses.
        window.Btn_Close->click();
    }
    QFile kept(Folder("Veldrin.xml.unreadable"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), edited);
    EXPECT_EQ(Read_Settings_File(Folder("Veldrin.xml")).Problem, "") << "the new file is whole";
}

// When the file cannot be put aside (every name beside it taken), it is left as it is and the
// session's settings are never written over it.
TEST_F(MainWindowStart, ASettingsFileThatCannotBePutAsideIsNeverWritten)
{
    const QByteArray edited = "<Conf_Settings><lastipadd><ipaddress>&</ipaddress></lastipadd></Conf_Settings>";
    Write("Veldrin.xml", edited);
    Write("Veldrin.xml.unreadable", "");
    // Together with the plain name above, the numbers 2 to 100 take 100 names, which is every name
    // the window tries before it gives up.
    for (int number = 2; number <= 100; ++number)
        Write("Veldrin.xml.unreadable-" + QString::number(number), "");
    {
        Configurator_Window window(workspace.path());
        window.show();
        QDeadlineTimer deadline(10000);
        while (shown.empty() && !deadline.hasExpired())
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_TRUE(shown[0].second.contains("will not be saved")) << shown[0].second.toStdString();
        Program_Values().Last_IP = "10.0.0.9";
        window.Btn_Close->click();
    }
    QFile file(Folder("Veldrin.xml"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), edited);
}

TEST_F(MainWindowStart, UpdateTimerRunsOnlyWithBothInternetFlags)
{
    const struct {
        const char* internet;
        const char* update;
        bool running;
    } cases[] = {{"1", "0", false}, {"0", "1", false}, {"1", "1", true}};
    for (const auto& c : cases) {
        // Each pass overwrites the settings of the one before, and its window is gone before the
        // next is constructed.
        Write("Veldrin.xml", QByteArray("<Conf_Settings><lastinternet><enable_internet>") + c.internet
                                 + "</enable_internet><enable_update>" + c.update
                                 + "</enable_update></lastinternet></Conf_Settings>");
        Configurator_Window window(workspace.path());
        EXPECT_EQ(window.Timer_Update->isActive(), c.running) << c.internet << c.update;
        // The interval of one minute is set even where the timer stays stopped.
        EXPECT_EQ(window.Timer_Update->interval(), 60000);
    }
}

TEST_F(MainWindowStart, CloseButtonSavesTheSettings)
{
    Configurator_Window window(workspace.path());
    window.show();
    // Set after construction, because the constructor loads the stored settings and would replace
    // the value.
    Program_Values().Last_IP = "10.0.0.7";
    window.Btn_Close->click();
    EXPECT_FALSE(window.isVisible());
    const StoredSettings saved = Read_Settings(Folder("Veldrin.xml"));
    EXPECT_EQ(saved.Last_IP, "10.0.0.7");
    EXPECT_EQ(saved.Project_Name, "");
    EXPECT_EQ(saved.Language_Name, "English");
    EXPECT_TRUE(shown.empty());
}

// Every choice of the last run comes back at start and goes back into the file as it came: a
// value not loaded would be written over the stored one at exit.
TEST_F(MainWindowStart, EverySettingOfTheLastRunIsLoadedAndSavedBackAsItWas)
{
    // The project folder and the language file exist, so the stored names refer to something that
    // can be restored.
    QDir().mkpath(Folder("PROJECTS/Plant1"));
    QDir().mkpath(Folder("LANGUAGE"));
    Write("LANGUAGE/Deutsch.lng", "STR000 = Anfang\r\n");
    const QByteArray stored = "<Conf_Settings><lastproj><projectname>Plant1</projectname></lastproj>"
                              "<lastipadd><ipaddress>10.0.0.7</ipaddress></lastipadd>"
                              "<lastlang><language>Deutsch</language></lastlang>"
                              "<lastinternet><enable_internet>1</enable_internet><enable_update>1</enable_update></lastinternet>"
                              "<lastport><port>/dev/serial/by-id/usb-FTDI_A50285BI-if00</port></lastport></Conf_Settings>";
    Write("Veldrin.xml", stored);
    const StoredSettings before = Read_Settings(Folder("Veldrin.xml"));
    // Guards the comparisons below: if the port were not read at all, an empty value would equal
    // an empty value and prove nothing.
    ASSERT_EQ(before.Last_Port, "/dev/serial/by-id/usb-FTDI_A50285BI-if00");
    {
        Configurator_Window window(workspace.path());
        const ProgramValues& values = Program_Values();
        EXPECT_EQ(QStringList({values.Project_Name, values.Last_IP, values.Language_Name, values.Last_Port}),
                  QStringList({before.Project_Name, before.Last_IP, before.Language_Name, before.Last_Port}));
        EXPECT_TRUE(values.Internet_Enabled);
        EXPECT_TRUE(values.Update_Check_Enabled);
        window.Btn_Close->click();
    }
    // Compares the values as read, not the bytes, so the layout of the rewritten file may differ.
    const StoredSettings after = Read_Settings(Folder("Veldrin.xml"));
    EXPECT_EQ(QStringList({after.Project_Name, after.Last_IP, after.Language_Name, after.Last_Port}),
              QStringList({before.Project_Name, before.Last_IP, before.Language_Name, before.Last_Port}));
    EXPECT_TRUE(after.Internet_Enabled);
    EXPECT_TRUE(after.Update_Check_Enabled);
    EXPECT_TRUE(shown.empty());
}

TEST_F(MainWindowStart, SettingsThatCannotBeWrittenAreReported)
{
    // A folder in place of the settings file makes every write fail.
    QDir().mkdir(Folder("Veldrin.xml"));
    Configurator_Window window(workspace.path());
    // The click works on a window that was never shown, and the failed write is reported once,
    // naming the file.
    window.Btn_Close->click();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].first, MessageKind::Error);
    EXPECT_TRUE(shown[0].second.contains("Veldrin.xml"));
}

TEST_F(MainWindowStart, OpensCentredOnTheScreen)
{
    Configurator_Window window(workspace.path());
    window.show();
    const QRect screen = window.screen()->availableGeometry();
    // Centres are whole pixels, so an odd difference in size can shift them by one. Without a
    // frame, a window 694 wide on a screen 1921 wide starts at 613 and has its centre at 959,
    // while the screen's is 960.
    EXPECT_NEAR(window.frameGeometry().center().x(), screen.center().x(), 1);
    EXPECT_NEAR(window.frameGeometry().center().y(), screen.center().y(), 1);
}

// Texts from language files and configuration names may look like markup; every label of every
// window shows them as typed.
TEST_F(MainWindowStart, EveryLabelShowsItsTextAsTyped)
{
    QDir().mkdir(Folder("LANGUAGE"));
    Write("LANGUAGE/English.lng", "STR000 = <b>Begin</b>\nSTR091 = <i>Parameters</i>\n");
    // Constructs all the program's windows at once, since the labels of the dialogs are checked
    // too.
    ConfiguratorWindows windows(workspace.path());
    EXPECT_EQ(windows.FVeldrinoFirmWare.L_Begin->text(), "<b>Begin</b>");
    EXPECT_EQ(windows.FParGen.L_SW_Desc->text(), "<i>Parameters</i>");
    // Only windows named in this list are checked, so a new one has to be added by hand.
    // findChildren also reaches labels nested in other widgets.
    for (QWidget* window : std::initializer_list<QWidget*>{&windows.FVeldrinoFirmWare, &windows.FBootSer, &windows.FBootTCP, &windows.FNew_Project,
                                                           &windows.FOpenConf, &windows.FParGen,
                                                           &windows.FDownloadHardware}) {
        for (QLabel* label : window->findChildren<QLabel*>()) {
            if (label == windows.FVeldrinoFirmWare.LL_Update)  // a link, shown by the version check
                continue;
            // A QLabel left on its default format guesses from the text whether it is markup, and
            // would show <b>Begin</b> as a bold word.
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << window->metaObject()->className();
        }
    }
}

TEST_F(MainWindowStart, HintsThatLookLikeMarkupShowAsTyped)
{
    QDir().mkdir(Folder("LANGUAGE"));
    Write("LANGUAGE/English.lng", "STR012 = <b>Info</b>\n");
    Configurator_Window window(workspace.path());
    // This local document hides the fixture's list of messages of the same name.
    QTextDocument shown;
    // A tooltip has no text format to set, so the text itself must be escaped. Rendering it as
    // HTML shows what the user would see: an unescaped hint would come out as just Info.
    shown.setHtml(window.Btn_Info->toolTip());
    EXPECT_EQ(shown.toPlainText(), "<b>Info</b>");
}

// The real boxes, answered from a timer: their texts are never taken as markup.
TEST(MessageBoxes, ShowTheirTextAsTyped)
{
    // With no handler set, Show_Message opens a real box.
    Set_Message_Handler({});
    for (const MessageKind kind : {MessageKind::Error, MessageKind::Warning, MessageKind::Information,
                                   MessageKind::Confirmation}) {
        // Starts on a value other than the expected one, so the check fails if the timer never
        // reached the box.
        Qt::TextFormat format = Qt::AutoText;
        // Has to be queued before Show_Message, which returns only once the box is answered. The
        // timer fires inside the box's own event loop, reads the format and clicks a button.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            format = box->textFormat();
            (kind == MessageKind::Confirmation ? box->button(QMessageBox::Yes) : box->button(QMessageBox::Ok))->click();
        });
        const MessageAnswer answer = Show_Message(kind, "<b>Plant</b>");
        EXPECT_EQ(format, Qt::PlainText);
        // A confirmation is answered with Yes, the other three kinds with Ok, so this also checks
        // that the clicked button becomes the matching answer.
        EXPECT_EQ(answer, kind == MessageKind::Confirmation ? MessageAnswer::Yes : MessageAnswer::Ok);
    }
}

}  // namespace
