#include "common/program_values.h"
#include "localisation/language.h"
#include "projects/open_configuration_dialog.h"
#include "widgets/lb_button.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

class OpenConfDialog : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(workspace.isValid());
        ProgramValues& values = Program_Values();
        Load_Default_Texts(values);
        values.Projects_Dir = workspace.filePath("PROJECTS");
        ASSERT_TRUE(QDir().mkdir(values.Projects_Dir));
        values.Project_Name.clear();
        values.Project_Dir.clear();
        dialog = std::make_unique<Open_Configuration_Dialog>();
    }

    void Make_Configurations(std::initializer_list<const char*> names) const
    {
        for (const char* name : names)
            ASSERT_TRUE(QDir(Program_Values().Projects_Dir).mkdir(QString::fromUtf8(name)));
    }
    void Activate(const QString& name) const
    {
        Program_Values().Project_Name = name;
        Program_Values().Project_Dir = QDir(Program_Values().Projects_Dir).filePath(name);
    }
    QStringList Listed() const
    {
        QStringList items;
        for (int i = 0; i < dialog->Configuration_List->count(); ++i)
            items.append(dialog->Configuration_List->item(i)->text());
        return items;
    }

    QTemporaryDir workspace;
    std::unique_ptr<Open_Configuration_Dialog> dialog;
};

TEST_F(OpenConfDialog, ActiveConfigurationIsPreselectedWhateverTheCaseOfItsLetters)
{
    Make_Configurations({"Zeta", "plant1", "Alpha"});
    Activate("Plant1");
    dialog->show();
    EXPECT_EQ(Listed(), (QStringList{"Alpha", "plant1", "Zeta"}));
    EXPECT_EQ(dialog->SL, Listed());
    EXPECT_EQ(dialog->Configuration_List->currentRow(), 1);
    EXPECT_EQ(dialog->Name_Conf, "plant1");
    dialog->Btn_OK->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->Name_Conf, "plant1");
    // The dialog leaves the active configuration to its caller.
    EXPECT_EQ(Program_Values().Project_Name, "Plant1");
}

TEST_F(OpenConfDialog, WithoutAnActiveConfigurationTheFirstIsPreselected)
{
    Make_Configurations({"Beta", "alpha"});
    dialog->show();
    EXPECT_EQ(dialog->Configuration_List->currentRow(), 0);
    EXPECT_EQ(dialog->Name_Conf, "alpha");
}

TEST_F(OpenConfDialog, ActiveConfigurationWhoseFolderIsGonePreselectsTheFirst)
{
    Make_Configurations({"Beta", "Gamma"});
    Activate("Gone");
    dialog->show();
    EXPECT_EQ(dialog->Name_Conf, "Beta");
}

TEST_F(OpenConfDialog, ClickingAnItemChoosesIt)
{
    Make_Configurations({"Alpha", "Beta", "Gamma"});
    dialog->show();
    dialog->Configuration_List->setCurrentRow(2);
    EXPECT_EQ(dialog->Name_Conf, "Gamma");
    dialog->Btn_Cancel->click();
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
}

TEST_F(OpenConfDialog, HiddenFoldersAndFilesAreNotListed)
{
    Make_Configurations({".trash", "Plant"});
    QFile file(QDir(Program_Values().Projects_Dir).filePath("readme.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    dialog->show();
    EXPECT_EQ(Listed(), QStringList{"Plant"});
}

TEST_F(OpenConfDialog, EmptyListGivesNoName)
{
    dialog->show();
    EXPECT_EQ(dialog->Configuration_List->count(), 0);
    dialog->Btn_OK->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->Name_Conf, "");
}

TEST_F(OpenConfDialog, ANameChosenEarlierIsNotReturnedOnceEveryFolderIsGone)
{
    Make_Configurations({"Plant"});
    dialog->show();
    dialog->Btn_OK->click();
    ASSERT_EQ(dialog->Name_Conf, "Plant");
    ASSERT_TRUE(QDir(Program_Values().Projects_Dir).rmdir("Plant"));

    dialog->show();
    EXPECT_EQ(dialog->Configuration_List->count(), 0);
    dialog->Btn_OK->click();
    EXPECT_EQ(dialog->Name_Conf, "");
}

TEST_F(OpenConfDialog, ListIsReadAnewAtEveryShowing)
{
    Make_Configurations({"First"});
    dialog->show();
    dialog->hide();
    Make_Configurations({"Second"});
    dialog->show();
    EXPECT_EQ(Listed(), (QStringList{"First", "Second"}));
}

TEST_F(OpenConfDialog, ListFollowsTheWindowSize)
{
    dialog->show();
    EXPECT_EQ(dialog->size(), QSize(377, 351));
    EXPECT_EQ(dialog->Configuration_List->geometry(), QRect(16, 94, 345, 211));
    EXPECT_EQ(dialog->Btn_Cancel->mapTo(dialog.get(), QPoint(0, 0)), QPoint(377 - 16 - 110, 351 - 40 + 6));
    EXPECT_EQ(dialog->Btn_OK->mapTo(dialog.get(), QPoint(0, 0)), QPoint(377 - 16 - 110 - 8 - 110, 351 - 40 + 6));

    dialog->resize(500, 400);
    EXPECT_EQ(dialog->Configuration_List->geometry(), QRect(16, 94, 468, 260));
    EXPECT_EQ(dialog->Btn_Cancel->mapTo(dialog.get(), QPoint(0, 0)), QPoint(500 - 16 - 110, 400 - 40 + 6));
}

TEST_F(OpenConfDialog, CaptionsComeFromTheTextTable)
{
    EXPECT_EQ(dialog->windowTitle(), "Open Configuration");
    EXPECT_EQ(dialog->L_SW_Desc->text(), "Open an Existing Configuration");
    EXPECT_EQ(dialog->List_Caption->text(), "List of Avaliable Configurations");
    EXPECT_EQ(dialog->Btn_OK->text(), "OK");
    EXPECT_EQ(dialog->Btn_Cancel->text(), "Cancel");
}

}  // namespace
