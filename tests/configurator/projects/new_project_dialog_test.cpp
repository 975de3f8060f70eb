#include "common/program_values.h"
#include "localisation/language.h"
#include "projects/new_project_dialog.h"
#include "widgets/lb_button.h"
#include "widgets/message_box.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

class NewProjectDialog : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(workspace.isValid());
        ProgramValues& values = Program_Values();
        Load_Default_Texts(values);
        values.SW_Code_Text = "QX20418";
        values.Projects_Dir = workspace.filePath("PROJECTS");
        ASSERT_TRUE(QDir().mkdir(values.Projects_Dir));
        values.Project_Name = "Before";
        values.Project_Dir.clear();
        Set_Message_Handler([this](MessageKind kind, const QString& text) {
            EXPECT_EQ(kind, MessageKind::Error);
            shown.push_back(text);
            return MessageAnswer::Ok;
        });
        dialog = std::make_unique<New_Project_Dialog>([this] { named_files_of.push_back(Program_Values().Project_Dir); });
        dialog->show();
    }
    void TearDown() override { Set_Message_Handler({}); }

    void Type_And_Confirm(const QString& name)
    {
        dialog->E_New_Proj->clear();
        QTest::keyClicks(dialog->E_New_Proj, name);
        dialog->Btn_OK->click();
    }
    QString Project(const QString& name) const { return QDir(Program_Values().Projects_Dir).filePath(name); }

    QTemporaryDir workspace;
    std::unique_ptr<New_Project_Dialog> dialog;
    QStringList shown;
    QStringList named_files_of;
};

TEST_F(NewProjectDialog, CreatesTheConfigurationAndMakesItActive)
{
    Type_And_Confirm("Plant1");
    EXPECT_TRUE(shown.isEmpty()) << shown.join("; ").toStdString();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(QFileInfo(Project("Plant1/bin")).isDir());
    EXPECT_FALSE(QFileInfo::exists(Project("Plant1/ParGen.xml")));
    EXPECT_EQ(Program_Values().Project_Name, "Plant1");
    EXPECT_EQ(Program_Values().Project_Dir, Project("Plant1"));
    // The files are named once the new configuration is the active one.
    EXPECT_EQ(named_files_of, QStringList{Project("Plant1")});
}

TEST_F(NewProjectDialog, ExistingNameIsRefusedAndTheDialogStaysOpen)
{
    ASSERT_TRUE(QDir().mkdir(Project("Plant1")));
    Type_And_Confirm("Plant1");
    EXPECT_EQ(shown, QStringList{"Error! Name project is not valid because directory already exists"});
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->E_New_Proj->text(), "Plant1");
    EXPECT_EQ(Program_Values().Project_Name, "Before");
    EXPECT_TRUE(named_files_of.isEmpty());
}

TEST_F(NewProjectDialog, EmptyNameIsRefusedByButtonAndByEnter)
{
    dialog->Btn_OK->click();
    QTest::keyClick(dialog->E_New_Proj, Qt::Key_Return);
    // Return is the main key and Enter the one on the keypad; with the click that makes three
    // confirmations and three messages.
    QTest::keyClick(dialog->E_New_Proj, Qt::Key_Enter);
    // Exactly one message per confirmation: Enter is not also taken by a default button.
    EXPECT_EQ(shown, QStringList(3, "Error! Name Project is not valid"));
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(NewProjectDialog, EnterConfirmsATypedName)
{
    QTest::keyClicks(dialog->E_New_Proj, "Plant2");
    QTest::keyClick(dialog->E_New_Proj, Qt::Key_Return);
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(QFileInfo(Project("Plant2/bin")).isDir());
}

TEST_F(NewProjectDialog, RefusedNamesLeaveNothingBehind)
{
    for (const char* name : {"a/b", "..", ".", "..\\x", "say \"hi\"", "a:b", "what?", "trailing ", "dot.", ".hidden"}) {
        shown.clear();
        Type_And_Confirm(QString::fromUtf8(name));
        EXPECT_EQ(shown, QStringList{"Error! Name project is not valid"}) << name;
        EXPECT_TRUE(dialog->isVisible()) << name;
        EXPECT_EQ(dialog->E_New_Proj->text(), QString::fromUtf8(name));
    }
    EXPECT_TRUE(QDir(Program_Values().Projects_Dir).isEmpty());
    EXPECT_EQ(Program_Values().Project_Name, "Before");
    EXPECT_TRUE(named_files_of.isEmpty());
}

TEST_F(NewProjectDialog, EveryShowingStartsEmptyWithTheFocusInTheName)
{
    QTest::keyClicks(dialog->E_New_Proj, "draft");
    dialog->Btn_Cancel->click();
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_FALSE(QFileInfo::exists(Project("draft")));

    dialog->show();
    dialog->activateWindow();
    // A widget has the focus only while its window is active, so the check below must wait for the
    // activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    EXPECT_EQ(dialog->E_New_Proj->text(), "");
    EXPECT_TRUE(dialog->E_New_Proj->hasFocus());
}

TEST_F(NewProjectDialog, CaptionsComeFromTheTextTable)
{
    EXPECT_EQ(dialog->windowTitle(), "Create New Configuration");
    EXPECT_EQ(dialog->L_SW_Code->text(), "QX20418");
    EXPECT_EQ(dialog->L_SW_Desc->text(), "Create New Configuration");
    EXPECT_EQ(dialog->Name_Caption->text(), "Name of the new Configuration");
    EXPECT_EQ(dialog->Btn_OK->text(), "OK");
    EXPECT_EQ(dialog->Btn_Cancel->text(), "Cancel");
    EXPECT_EQ(dialog->size(), QSize(331, 162));

    Program_Values().Texts[27] = "Nome";
    Program_Values().Texts[32] = "Nome vuoto";
    dialog->Set_Lang();
    EXPECT_EQ(dialog->Name_Caption->text(), "Nome");
    dialog->Btn_OK->click();
    EXPECT_EQ(shown, QStringList{"Nome vuoto"});
}

}  // namespace
