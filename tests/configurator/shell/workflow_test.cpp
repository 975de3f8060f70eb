// The main window's steps with and without a configuration: new and open, the language switch,
// the options.
#include "drawn_caption.h"
#include "files/settings_file.h"
#include "localisation/language.h"
#include "projects/new_project_dialog.h"
#include "projects/open_configuration_dialog.h"
#include "workflow_fixture.h"

#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST_F(Workflow, WithoutAConfigurationStepsTwoAndThreeAnswerProjectNotValid)
{
    Start();
    for (LbButton* button : {Main().Btn_Prm_Gen, Main().Btn_CreateBin, Main().Btn_Download_Conf})
        Click(button);
    EXPECT_EQ(shown, QStringList(3, Project_Not_Valid));
    EXPECT_TRUE(shown_dialogs.isEmpty());
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(QDir(Folder("PROJECTS")).isEmpty());
}

TEST_F(Workflow, WithoutAConfigurationTheOtherButtonsWork)
{
    Start();
    Click(Main().Btn_New);
    Click(Main().Btn_Open);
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
        QTest::keyClick(static_cast<New_Project_Dialog*>(dialog)->E_New_Proj, Qt::Key_Return);
    });
    EXPECT_EQ(shown, QStringList{"Error! Name Project is not valid"});
    EXPECT_EQ(Labels(), (QStringList{No_Configuration, Use_Step_1}));
}

TEST_F(Workflow, OpenPreselectsTheActiveConfigurationAndMakesTheChoiceActive)
{
    for (const char* name : {"Alpha", "plant1", "Zeta"})
        ASSERT_TRUE(QDir().mkpath(Project(name)));
    Start();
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
        openConf->Configuration_List->setCurrentRow(0);
        openConf->Btn_Cancel->click();
    });
    EXPECT_EQ(Labels(), (QStringList{Opened_Configuration, "Plant1"}));
    EXPECT_EQ(Program_Values().Project_Dir, Project("Plant1"));
}

TEST_F(Workflow, OpenWithAnEmptyListLeavesNoConfigurationActive)
{
    Start_With_Active("Plant1");
    // The folder goes away behind the program's back.
    ASSERT_TRUE(QDir(Project("Plant1")).removeRecursively());
    Click(Main().Btn_Open, [](QDialog* dialog) { static_cast<Open_Configuration_Dialog*>(dialog)->Btn_OK->click(); });
    EXPECT_EQ(Labels(), (QStringList{No_Configuration, Use_Step_1}));
    EXPECT_TRUE(Program_Values().Project_Dir.isEmpty());
    EXPECT_EQ(Program_Values().Project_Name, "");

    Click(Main().Btn_CreateBin);
    Click(Main().Btn_Prm_Gen);
    EXPECT_EQ(shown, QStringList(2, Project_Not_Valid));
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(Workflow, LanguageChangeRecaptionsEveryWindowAndTheConfigurationLabels)
{
    Write("LANGUAGE/Deutsch.lng",
          "STR001 = Schritt 1\nSTR009 = Keine Konfiguration\nSTR011 = Offene Konfiguration:\nSTR015 = Neu\n"
          "STR025 = Neue Konfiguration\nSTR033 = Konfiguration oeffnen\nSTR090 = Kommunikation\n"
          "STR124 = Hardware waehlen\n");
    Start();
    Program_Values().Language_Name = "Deutsch";
    Load_Language(Program_Values());
    Main().Change_Language();

    EXPECT_EQ(Main().L_Step_1->text(), "Schritt 1");
    EXPECT_EQ(Drawn_Caption(Main().Btn_New->text()), "Neu");
    EXPECT_EQ(windows->FNew_Project.windowTitle(), "Neue Konfiguration");
    EXPECT_EQ(windows->FOpenConf.windowTitle(), "Konfiguration oeffnen");
    EXPECT_EQ(windows->FParGen.windowTitle(), "Kommunikation");
    EXPECT_EQ(windows->FDownloadHardware.windowTitle(), "Hardware waehlen");
    EXPECT_EQ(captioned, (QStringList{"Ser", "TCP", "Options"}));
    // A live switch changes every visible text, the configuration labels' too (text 10 is not in
    // this file: English).
    EXPECT_EQ(Labels(), (QStringList{"Keine Konfiguration", Use_Step_1}));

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
    options_answer = [] {
        Program_Values().Internet_Enabled = true;
        Program_Values().Update_Check_Enabled = true;
        return true;
    };
    Click(Main().Btn_Opz);
    const StoredSettings saved = Read_Settings(Folder("Veldrin.xml"));
    EXPECT_TRUE(saved.Internet_Enabled);
    EXPECT_TRUE(saved.Update_Check_Enabled);
    EXPECT_TRUE(Main().Timer_Update->isActive());

    // Confirming again leaves the running timer's count as it was.
    QTest::qWait(100);
    const int remaining = Main().Timer_Update->remainingTime();
    Click(Main().Btn_Opz);
    EXPECT_TRUE(Main().Timer_Update->isActive());
    EXPECT_LE(Main().Timer_Update->remainingTime(), remaining);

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
    options_answer = [] {
        Program_Values().Internet_Enabled = true;
        Program_Values().Update_Check_Enabled = true;
        return false;
    };
    Click(Main().Btn_Opz);
    EXPECT_FALSE(QFileInfo::exists(Folder("Veldrin.xml")));
    EXPECT_FALSE(Main().Timer_Update->isActive());
}

}  // namespace
