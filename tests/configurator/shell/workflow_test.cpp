/*
 * Runs the configurator's main window by clicking its buttons and checks what follows in the two
 * configuration labels, the values behind Program_Values(), the files of a temporary workspace and
 * the dialogs that open. A test first puts the files it needs into the workspace, then calls
 * Start, which builds the windows over that folder, and then Click, which also deals with any
 * modal dialog. Recorders in the fixture collect message texts, calls to the attached windows and
 * dialog pointers, each in order of occurrence. Program_Values() is shared with the windows, so a
 * test can both read and prepare the program's state there, but only after Start where the start
 * itself must not see the change.
 */
#include "drawn_caption.h"
#include "common/program_values.h"
#include "device_config/parameters_dialog.h"
#include "files/settings_file.h"
#include "localisation/language.h"
#include "projects/new_project_dialog.h"
#include "projects/open_configuration_dialog.h"
#include "shell/configurator_windows.h"
#include "widgets/lb_button.h"
#include "widgets/message_box.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace {

// The labels are compared as whole strings, so the trailing blank here and in the opened caption
// belongs to the expected text.
const QString No_Configuration = "None Configuration Opened ";
const QString Use_Step_1 = "Use Step1 to open or create new configuration";
const QString Opened_Configuration = "Opened Configuration of the Converter : ";
const QString Project_Not_Valid = "Error! Project not Valid";

// The whole configurator in a workspace of its own. The windows that other parts provide are
// replaced by recorders; message boxes are answered with OK and recorded.
class Workflow : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(workspace.isValid());
        // Installed before any window exists, so a message raised while Start builds the windows
        // is recorded too and waits for nobody.
        Set_Message_Handler([this](MessageKind, const QString& text) {
            shown.append(text);
            return MessageAnswer::Ok;
        });
    }
    void TearDown() override
    {
        // The windows go first, while messages still reach the recorder. The handler holds a
        // pointer to this fixture, so it must be taken out before the fixture is destroyed.
        windows.reset();
        Set_Message_Handler({});
    }

    void Start()
    {
        // Anything the program is to find at its start, such as Veldrin.xml, has to be in the
        // workspace before this line.
        windows = std::make_unique<ConfiguratorWindows>(workspace.path());
        OtherWindows other;
        other.Show_About = [this] { opened.append("About"); };
        // The answer is fetched from options_answer at each call, so a test may replace it after
        // Start. True means the options were confirmed, false that they were cancelled.
        other.Show_Soft_Options = [this] {
            opened.append("Options");
            return options_answer();
        };
        // The arguments become part of the recorded text: form 1 gives "TCP 1" here, and form 0
        // with hardware type 7 gives "Ser 0 7" below. One comparison thus checks both the window
        // and its arguments.
        other.Show_Boot_TCP = [this](int typeForm) { opened.append(QString("TCP %1").arg(typeForm)); };
        other.Show_Boot_Ser = [this](int typeForm, int hardwareType) {
            opened.append(QString("Ser %1 %2").arg(typeForm).arg(hardwareType));
        };
        // Caption calls go to a list of their own, so that tests can compare `opened` exactly.
        other.Set_Lang_Boot_Ser = [this] { captioned.append("Ser"); };
        other.Set_Lang_Boot_TCP = [this] { captioned.append("TCP"); };
        other.Set_Lang_Soft_Options = [this] { captioned.append("Options"); };
        Main().Attach_Other_Windows(other);
        Main().show();
    }
    Configurator_Window& Main() { return windows->FVeldrinoFirmWare; }

    // Clicks `button` as a user would. Every modal dialog that opens meanwhile is handed to `act`
    // and then, should it still be open, closed with Cancel, so that no test waits for a person.
    void Click(LbButton* button, const std::function<void(QDialog*)>& act = {})
    {
        // A modal dialog that runs its own event loop holds click() up until it closes. The timer
        // fires inside that loop, which is the only chance to act on the dialog.
        QTimer watcher;
        watcher.setInterval(5);
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // The dialog is closed before this tick ends, so one opening leaves one entry,
            // although the timer goes on ticking.
            shown_dialogs.append(dialog);
            if (act)
                act(dialog);
            if (dialog->isVisible())
                dialog->reject();
        });
        // Must run before the click, since the click may not return until the watcher has closed
        // the dialog. The watcher is local and ends with this call, so dialogs opened later are
        // not looked after.
        watcher.start();
        button->click();
    }

    QString Folder(const QString& name) const { return workspace.filePath(name); }
    QString Project(const QString& name) const { return Folder("PROJECTS/" + name); }
    void Write(const QString& name, const QByteArray& content) const
    {
        // Creates the parent folders too, so "PROJECTS/Plant1/ParGen.xml" needs no project folder
        // beforehand. A failing ASSERT below leaves only this helper: the test is marked failed
        // but runs on.
        QDir().mkpath(QFileInfo(Folder(name)).path());
        QFile file(Folder(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // A configuration that is active from the start.
    void Start_With_Active(const QString& name)
    {
        ASSERT_TRUE(QDir().mkpath(Project(name + "/bin")));
        // Written before Start because the active configuration is taken from this file when the
        // program starts. The project folder is made first, so the name points to something that
        // exists.
        Write("Veldrin.xml", "<Conf_Settings><lastproj><projectname>" + name.toUtf8()
                                 + "</projectname></lastproj></Conf_Settings>");
        Start();
        // Guards the tests built on this helper: without an active configuration they would be
        // checking the wrong starting point.
        ASSERT_EQ(Program_Values().Project_Dir, Project(name));
    }
    // First the caption, then the line below it, which holds either the configuration's name or
    // the hint to use step 1.
    QStringList Labels() { return {Main().L_Name_Conf->text(), Main().L_Name_Conf_L2->text()}; }

    QTemporaryDir workspace;
    std::unique_ptr<ConfiguratorWindows> windows;
    QStringList shown;
    QStringList opened;
    QStringList captioned;
    // Tests compare these pointers with the addresses of the dialogs inside `windows`, so they are
    // of use only until TearDown destroys it.
    QList<QDialog*> shown_dialogs;
    // Cancelled unless a test says otherwise, so a plain click on the options button confirms
    // nothing.
    std::function<bool()> options_answer = [] { return false; };
};

TEST_F(Workflow, WithoutAConfigurationStepsTwoAndThreeAnswerProjectNotValid)
{
    Start();
    for (LbButton* button : {Main().Btn_Prm_Gen, Main().Btn_CreateBin, Main().Btn_Download_Conf})
        Click(button);
    EXPECT_EQ(shown, QStringList(3, Project_Not_Valid));
    EXPECT_TRUE(shown_dialogs.isEmpty());
    EXPECT_TRUE(opened.isEmpty());
    // QDir::isEmpty() also holds for a folder that does not exist, so this passes whether or not
    // the start creates PROJECTS; it only rules out a project inside it.
    EXPECT_TRUE(QDir(Folder("PROJECTS")).isEmpty());
}

TEST_F(Workflow, WithoutAConfigurationTheOtherButtonsWork)
{
    Start();
    Click(Main().Btn_New);
    Click(Main().Btn_Open);
    // Fatal, because the next two lines index the list.
    ASSERT_EQ(shown_dialogs.size(), 2);
    EXPECT_EQ(shown_dialogs[0], &windows->FNew_Project);
    EXPECT_EQ(shown_dialogs[1], &windows->FOpenConf);
    Click(Main().Btn_Info);
    Click(Main().Btn_Opz);
    EXPECT_EQ(opened, (QStringList{"About", "Options"}));
    EXPECT_TRUE(shown.isEmpty()) << shown.join("; ").toStdString();
    EXPECT_EQ(Labels(), (QStringList{No_Configuration, Use_Step_1}));

    Click(Main().Btn_Close);
    EXPECT_FALSE(Main().isVisible());
}

TEST_F(Workflow, NewConfigurationBecomesTheActiveOne)
{
    Start();
    Click(Main().Btn_New, [](QDialog* dialog) {
        // The cast is unchecked and relies on Btn_New opening this very dialog.
        auto* newProject = static_cast<New_Project_Dialog*>(dialog);
        QTest::keyClicks(newProject->E_New_Proj, "Plant1");
        newProject->Btn_OK->click();
    });
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_TRUE(QFileInfo(Project("Plant1/bin")).isDir());
    EXPECT_EQ(Labels(), (QStringList{Opened_Configuration, "Plant1"}));
    EXPECT_EQ(Program_Values().Project_Name, "Plant1");
    EXPECT_EQ(Program_Values().Project_Dir, Project("Plant1"));
    EXPECT_EQ(Program_Values().ParGen_Path, Project("Plant1/ParGen.xml"));

    // Step 2 now opens the parameters dialog instead of the error.
    Click(Main().Btn_Prm_Gen);
    // Entry 0 is the new project dialog from the click above, entry 1 the one opened by step 2,
    // which Click then cancelled.
    ASSERT_EQ(shown_dialogs.size(), 2);
    EXPECT_EQ(shown_dialogs[1], &windows->FParGen);
    EXPECT_TRUE(shown.isEmpty());

    // The settings file written at exit names the new configuration.
    Click(Main().Btn_Close);
    EXPECT_EQ(Read_Settings(Folder("Veldrin.xml")).Project_Name, "Plant1");
}

TEST_F(Workflow, SameNameAgainKeepsTheDialogOpenAndTheWindowUnchanged)
{
    ASSERT_TRUE(QDir().mkpath(Project("Plant1")));
    Start();
    // Has to be read inside the callback: once the callback returns, Click closes the dialog if it
    // is still open, and the difference is lost.
    bool stayed_open = false;
    Click(Main().Btn_New, [&](QDialog* dialog) {
        auto* newProject = static_cast<New_Project_Dialog*>(dialog);
        QTest::keyClicks(newProject->E_New_Proj, "Plant1");
        newProject->Btn_OK->click();
        stayed_open = newProject->isVisible();
        newProject->Btn_Cancel->click();
    });
    EXPECT_TRUE(stayed_open);
    EXPECT_EQ(shown, QStringList{"Error! Name project is not valid because directory already exists"});
    EXPECT_EQ(Labels(), (QStringList{No_Configuration, Use_Step_1}));
    EXPECT_TRUE(Program_Values().Project_Dir.isEmpty());
}

TEST_F(Workflow, EmptyNameConfirmedWithEnter)
{
    Start();
    Click(Main().Btn_New, [](QDialog* dialog) {
        // No button is clicked here: Return in the name field has to lead to the same check of the
        // name as confirming the dialog.
        QTest::keyClick(static_cast<New_Project_Dialog*>(dialog)->E_New_Proj, Qt::Key_Return);
    });
    EXPECT_EQ(shown, QStringList{"Error! Name Project is not valid"});
    EXPECT_EQ(Labels(), (QStringList{No_Configuration, Use_Step_1}));
}

TEST_F(Workflow, OpenPreselectsTheActiveConfigurationAndMakesTheChoiceActive)
{
    // "plant1" lies between two other names, so merely selecting the first or last row of a sorted
    // list would not pass.
    for (const char* name : {"Alpha", "plant1", "Zeta"})
        ASSERT_TRUE(QDir().mkpath(Project(name)));
    Start();
    // The active name differs from the folder only in its first letter's case. The preselection
    // has to match regardless of case, and confirming then takes over the folder's own spelling,
    // "plant1", in the labels, the name and the paths.
    Program_Values().Project_Name = "Plant1";
    Program_Values().Project_Dir = Project("Plant1");
    QString preselected;
    Click(Main().Btn_Open, [&](QDialog* dialog) {
        auto* openConf = static_cast<Open_Configuration_Dialog*>(dialog);
        preselected = openConf->Configuration_List->currentItem()->text();
        openConf->Btn_OK->click();
    });
    EXPECT_EQ(preselected, "plant1");
    EXPECT_EQ(Labels(), (QStringList{Opened_Configuration, "plant1"}));
    EXPECT_EQ(Program_Values().Project_Name, "plant1");
    EXPECT_EQ(Program_Values().Project_Dir, Project("plant1"));
    EXPECT_EQ(Program_Values().ParGen_Path, Project("plant1/ParGen.xml"));
}

TEST_F(Workflow, OpenCancelledChangesNothing)
{
    ASSERT_TRUE(QDir().mkpath(Project("Other")));
    Start_With_Active("Plant1");
    Click(Main().Btn_Open, [](QDialog* dialog) {
        auto* openConf = static_cast<Open_Configuration_Dialog*>(dialog);
        // Moves the selection before cancelling, so the test also shows that changing rows alone
        // does not touch the active configuration.
        openConf->Configuration_List->setCurrentRow(0);
        openConf->Btn_Cancel->click();
    });
    EXPECT_EQ(Labels(), (QStringList{Opened_Configuration, "Plant1"}));
    EXPECT_EQ(Program_Values().Project_Dir, Project("Plant1"));
}

TEST_F(Workflow, OpenWithAnEmptyListLeavesNoConfigurationActive)
{
    // The folder must exist during the start so that Plant1 becomes active. Removed only
    // afterwards, it leaves values that name a missing project until the dialog is confirmed with
    // nothing to choose.
    Start_With_Active("Plant1");
    // The folder goes away behind the program's back.
    ASSERT_TRUE(QDir(Project("Plant1")).removeRecursively());
    Click(Main().Btn_Open, [](QDialog* dialog) { static_cast<Open_Configuration_Dialog*>(dialog)->Btn_OK->click(); });
    EXPECT_EQ(Labels(), (QStringList{No_Configuration, Use_Step_1}));
    EXPECT_TRUE(Program_Values().Project_Dir.isEmpty());
    EXPECT_EQ(Program_Values().Project_Name, "");

    // With the active configuration cleared, steps 2 and 3 answer as in a program that started
    // without one.
    Click(Main().Btn_CreateBin);
    Click(Main().Btn_Prm_Gen);
    EXPECT_EQ(shown, QStringList(2, Project_Not_Valid));
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(Workflow, UpdateDeviceOpensTheDialogOfTheStoredHardwareType)
{
    // Type 2 leads to TCP, and so do an unreadable number and a missing file. Other numbers go to
    // the serial dialog unchanged, even 7, which gives "Ser 0 7". The leading 0 is the form used
    // for updating; Btn_Download_Conf passes 1.
    const struct {
        const char* parGen;  // nullptr: no parameter file
        const char* dialog;
    } cases[] = {
        {"<GeneralParameter><Hardware_Type>0</Hardware_Type></GeneralParameter>", "Ser 0 0"},
        {"<GeneralParameter><Hardware_Type>1</Hardware_Type></GeneralParameter>", "Ser 0 1"},
        {"<GeneralParameter><Hardware_Type>2</Hardware_Type></GeneralParameter>", "TCP 0"},
        {"<GeneralParameter><Hardware_Type>7</Hardware_Type></GeneralParameter>", "Ser 0 7"},
        {"<GeneralParameter><Hardware_Type>x</Hardware_Type></GeneralParameter>", "TCP 0"},
        {nullptr, "TCP 0"},
    };
    Start_With_Active("Plant1");
    for (const auto& c : cases) {
        opened.clear();
        // Each round starts without the parameter file and without the bin folder. The images
        // checked below can therefore only come from this round's click, which must also make the
        // folder again.
        QFile::remove(Program_Values().ParGen_Path);
        QDir(Project("Plant1/bin")).removeRecursively();
        if (c.parGen)
            Write("PROJECTS/Plant1/ParGen.xml", c.parGen);
        Click(Main().Btn_CreateBin);
        EXPECT_EQ(opened, QStringList{c.dialog}) << (c.parGen ? c.parGen : "no file");
        // Both images are expected in every case, also when there is no parameter file.
        EXPECT_EQ(QFileInfo(Project("Plant1/bin/bank_K.bin")).size(), 2048);
        EXPECT_EQ(QFileInfo(Project("Plant1/bin/bank_A.bin")).size(), 300);
    }
    EXPECT_TRUE(shown.isEmpty()) << shown.join("; ").toStdString();
    EXPECT_TRUE(shown_dialogs.isEmpty());
}

TEST_F(Workflow, UpdateDeviceStopsWhenTheParameterFileCannotBeParsed)
{
    Start_With_Active("Plant1");
    // The closing tag of the root element is missing. Unlike a missing file or a value that is no
    // number, which fall back to TCP, broken XML stops the step with a message naming the file.
    Write("PROJECTS/Plant1/ParGen.xml", "<GeneralParameter><Hardware_Type>0</Hardware_Type>");
    Click(Main().Btn_CreateBin);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains("ParGen.xml")) << shown[0].toStdString();
    EXPECT_TRUE(opened.isEmpty());
    // Start_With_Active made the bin folder, so the images are absent because the step stopped,
    // not because there was nowhere to put them.
    EXPECT_FALSE(QFileInfo::exists(Project("Plant1/bin/bank_K.bin")));
    EXPECT_FALSE(QFileInfo::exists(Project("Plant1/bin/bank_A.bin")));
}

TEST_F(Workflow, UpdateDeviceStopsWhenTheImagesCannotBeWritten)
{
    Start_With_Active("Plant1");
    // A file in place of the folder "bin" makes both image writes fail.
    ASSERT_TRUE(QDir(Project("Plant1/bin")).removeRecursively());
    Write("PROJECTS/Plant1/bin", "not a folder");
    // These parameters are valid and would open "Ser 0 0", so an empty `opened` can only be due to
    // the failed images.
    Write("PROJECTS/Plant1/ParGen.xml", "<GeneralParameter><Hardware_Type>0</Hardware_Type></GeneralParameter>");
    Click(Main().Btn_CreateBin);
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(Workflow, DownloadConfOpensTheDialogOfTheChosenRow)
{
    Start_With_Active("Plant1");
    // Indexed by the row of CB_HardType: rows 0 and 1 open the serial dialog with the row as
    // hardware type, row 2 opens TCP.
    const char* expected[] = {"Ser 1 0", "Ser 1 1", "TCP 1"};
    for (int row = 0; row < 3; ++row) {
        opened.clear();
        Click(Main().Btn_Download_Conf, [row](QDialog* dialog) {
            auto* hardware = static_cast<Hardware_Choice_Dialog*>(dialog);
            hardware->CB_HardType->setCurrentIndex(row);
            hardware->Btn_OK->click();
        });
        EXPECT_EQ(opened, QStringList{expected[row]}) << row;
    }
    EXPECT_TRUE(shown.isEmpty());
    // The row chosen last is offered again.
    EXPECT_EQ(windows->FDownloadHardware.CB_HardType->currentIndex(), 2);
}

TEST_F(Workflow, DownloadConfCancelledOpensNothing)
{
    Start_With_Active("Plant1");
    Click(Main().Btn_Download_Conf, [](QDialog* dialog) {
        auto* hardware = static_cast<Hardware_Choice_Dialog*>(dialog);
        // Picks a row that would open "Ser 1 1" if Cancel were taken for a confirmation.
        hardware->CB_HardType->setCurrentIndex(1);
        hardware->Btn_Cancel->click();
    });
    ASSERT_EQ(shown_dialogs.size(), 1);
    EXPECT_EQ(shown_dialogs[0], &windows->FDownloadHardware);
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(Workflow, LanguageChangeRecaptionsEveryWindowAndTheConfigurationLabels)
{
    Write("LANGUAGE/Deutsch.lng",
          "STR001 = Schritt 1\nSTR009 = Keine Konfiguration\nSTR011 = Offene Konfiguration:\nSTR015 = Neu\n"
          "STR025 = Neue Konfiguration\nSTR033 = Konfiguration oeffnen\nSTR090 = Kommunikation\n"
          "STR124 = Hardware waehlen\n");
    Start();
    // The order matters: Load_Language reads the file named in Language_Name, and Change_Language
    // then puts the loaded texts on the windows.
    Program_Values().Language_Name = "Deutsch";
    Load_Language(Program_Values());
    Main().Change_Language();

    EXPECT_EQ(Main().L_Step_1->text(), "Schritt 1");
    EXPECT_EQ(Drawn_Caption(Main().Btn_New->text()), "Neu");
    EXPECT_EQ(windows->FNew_Project.windowTitle(), "Neue Konfiguration");
    EXPECT_EQ(windows->FOpenConf.windowTitle(), "Konfiguration oeffnen");
    EXPECT_EQ(windows->FParGen.windowTitle(), "Kommunikation");
    EXPECT_EQ(windows->FDownloadHardware.windowTitle(), "Hardware waehlen");
    // Each attached window is asked exactly once, in this order; a second call would lengthen the
    // list.
    EXPECT_EQ(captioned, (QStringList{"Ser", "TCP", "Options"}));
    // A live switch changes every visible text, the configuration labels' too (text 10 is not in
    // this file: English).
    EXPECT_EQ(Labels(), (QStringList{"Keine Konfiguration", Use_Step_1}));

    // A configuration made after the switch must take its caption from the loaded language as
    // well, here text 11.
    Click(Main().Btn_New, [](QDialog* dialog) {
        auto* newProject = static_cast<New_Project_Dialog*>(dialog);
        QTest::keyClicks(newProject->E_New_Proj, "Anlage");
        newProject->Btn_OK->click();
    });
    EXPECT_EQ(Labels(), (QStringList{"Offene Konfiguration:", "Anlage"}));
}

TEST_F(Workflow, OptionsConfirmedSaveTheSettingsAtOnceAndSetTheTimer)
{
    Start();
    // Plays the part of the options window: it changes the shared values first and then reports
    // the confirmation.
    options_answer = [] {
        Program_Values().Internet_Enabled = true;
        Program_Values().Update_Check_Enabled = true;
        return true;
    };
    Click(Main().Btn_Opz);
    // Read while the main window is still open, so the saving cannot be the one done at exit.
    const StoredSettings saved = Read_Settings(Folder("Veldrin.xml"));
    EXPECT_TRUE(saved.Internet_Enabled);
    EXPECT_TRUE(saved.Update_Check_Enabled);
    EXPECT_TRUE(Main().Timer_Update->isActive());

    // Confirming again leaves the running timer's count as it was.
    QTest::qWait(100);
    // After the wait, part of the interval has run off. A restarted timer would report nearly the
    // full interval again, which is more than this value.
    const int remaining = Main().Timer_Update->remainingTime();
    Click(Main().Btn_Opz);
    EXPECT_TRUE(Main().Timer_Update->isActive());
    EXPECT_LE(Main().Timer_Update->remainingTime(), remaining);

    // Internet_Enabled stays true from the first round, so switching off the update check must be
    // enough to stop the timer.
    options_answer = [] {
        Program_Values().Update_Check_Enabled = false;
        return true;
    };
    Click(Main().Btn_Opz);
    EXPECT_FALSE(Main().Timer_Update->isActive());
    EXPECT_FALSE(Read_Settings(Folder("Veldrin.xml")).Update_Check_Enabled);
}

TEST_F(Workflow, OptionsCancelledWriteNothing)
{
    Start();
    // The values are changed although the answer is a cancel, so saving or starting the timer has
    // to depend on the answer and not on the values.
    options_answer = [] {
        Program_Values().Internet_Enabled = true;
        Program_Values().Update_Check_Enabled = true;
        return false;
    };
    Click(Main().Btn_Opz);
    // This also requires that the start itself writes no settings file.
    EXPECT_FALSE(QFileInfo::exists(Folder("Veldrin.xml")));
    EXPECT_FALSE(Main().Timer_Update->isActive());
}

}  // namespace
