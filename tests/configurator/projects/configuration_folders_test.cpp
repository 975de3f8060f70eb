// The configurations' folders: the names accepted, making one, listing them.

#include "projects/configuration_folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class ConfigurationFolders : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(projects.isValid()); }
    QString Path(const QString& name) const { return projects.filePath(name); }
    void Make_Folder(const QString& name) const { ASSERT_TRUE(QDir().mkpath(Path(name))); }
    QStringList Entries() const
    {
        // Hidden entries are included, so that a refused name such as ".hidden" cannot leave a
        // folder unnoticed.
        return QDir(projects.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QTemporaryDir projects;
};

TEST_F(ConfigurationFolders, NewConfigurationGetsItsFolderAndBin)
{
    EXPECT_EQ(Create_Configuration(projects.path(), "Plant1"), NewConfiguration::Created);
    EXPECT_TRUE(QFileInfo(Path("Plant1/bin")).isDir());
    EXPECT_EQ(QDir(Path("Plant1")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"bin"});
}

TEST_F(ConfigurationFolders, NameTakenByAFolderIsRefusedAndTheFolderKept)
{
    Make_Folder("Plant1/keep");
    EXPECT_EQ(Create_Configuration(projects.path(), "Plant1"), NewConfiguration::Already_Exists);
    // The subfolder shows that the existing folder was neither emptied nor made anew.
    EXPECT_TRUE(QFileInfo(Path("Plant1/keep")).isDir());
}

TEST_F(ConfigurationFolders, NamesThatAreNotFolderNamesEverywhereAreRefused)
{
    // Some of these are legal on Linux but not on other systems, or would lead out of the projects
    // folder. They are refused by the name alone, before anything is made on disk.
    const char* refused[] = {
        "a/b", "../outside", "a\\b", "say \"hi\"", "a<b", "a>b", "C:", "a|b", "what?", "star*",
        "tab\there", "line\nbreak", "bell\a", "del\x7f", ".", "..", "ends with blank ", "ends with dot.",
        ".hidden",  // the open dialog leaves hidden folders out
    };
    for (const char* name : refused) {
        EXPECT_FALSE(Is_Acceptable_Configuration_Name(QString::fromUtf8(name))) << name;
        EXPECT_EQ(Create_Configuration(projects.path(), QString::fromUtf8(name)), NewConfiguration::Not_Valid) << name;
    }
    // Nothing may appear inside the projects folder, nor beside it through "../outside".
    EXPECT_TRUE(Entries().isEmpty()) << Entries().join(", ").toStdString();
    EXPECT_FALSE(QFileInfo(QDir(projects.path()).filePath("../outside")).exists());
}

TEST_F(ConfigurationFolders, OrdinaryNamesAreAccepted)
{
    const char* accepted[] = {"Plant1", " leading blank", "a.b", "Straße 5", "x-y_z (2)"};
    for (const char* name : accepted)
        EXPECT_TRUE(Is_Acceptable_Configuration_Name(QString::fromUtf8(name))) << name;
}

TEST_F(ConfigurationFolders, EmptyNameComesFirst)
{
    // An empty name has a result of its own, apart from Not_Valid.
    EXPECT_EQ(Create_Configuration(projects.path(), ""), NewConfiguration::Empty_Name);
}

TEST_F(ConfigurationFolders, FolderTheFileSystemWillNotMakeIsNotValid)
{
    // A file of that name, and a name longer than the file system allows.
    QFile file(Path("Taken"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // These names pass the rule, and it is the file system that refuses: a file holds the name,
    // 300 characters exceed the usual limit of 255, or the projects folder is missing and is not
    // made on the way. A file in the way is not reported as Already_Exists.
    EXPECT_EQ(Create_Configuration(projects.path(), "Taken"), NewConfiguration::Not_Valid);
    EXPECT_EQ(Create_Configuration(projects.path(), QString(300, 'n')), NewConfiguration::Not_Valid);
    EXPECT_EQ(Create_Configuration(Path("missing"), "Plant1"), NewConfiguration::Not_Valid);
}

TEST_F(ConfigurationFolders, ListingShowsFoldersOnlySortedWithoutRegardToCase)
{
    for (const char* name : {"Zeta", "alpha", "Beta", "beta2", ".hidden", "Alpha2"})
        Make_Folder(name);
    QFile file(Path("notes.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // A plain byte order would put Alpha2, Beta and Zeta before alpha; the file and the hidden
    // folder are left out.
    EXPECT_EQ(List_Configurations(projects.path()), (QStringList{"alpha", "Alpha2", "Beta", "beta2", "Zeta"}));
}

// Folders copied in from elsewhere may carry names that no new configuration may have; opened,
// such a name would reach the settings file and the updater's command line.
TEST_F(ConfigurationFolders, ListingLeavesOutNamesANewConfigurationCouldNotHave)
{
    for (const QString& name : {QStringLiteral("bell\x07"), QStringLiteral("tab\tname"), QStringLiteral("a:b"),
                                QStringLiteral("what?"), QStringLiteral("trailing "), QStringLiteral("dot."),
                                QStringLiteral("del\x7f"), QStringLiteral("Plant 1"), QStringLiteral("Süd")})
        Make_Folder(name);
    // Blanks inside a name and letters beyond ASCII are allowed, so these two remain.
    EXPECT_EQ(List_Configurations(projects.path()), (QStringList{"Plant 1", "Süd"}));
}

TEST_F(ConfigurationFolders, ListingOfAMissingOrEmptyFolderIsEmpty)
{
    EXPECT_TRUE(List_Configurations(projects.path()).isEmpty());
    // A missing folder gives the same empty list as an empty one, not an error.
    EXPECT_TRUE(List_Configurations(Path("missing")).isEmpty());
}

TEST(FindConfiguration, IgnoresTheCaseOfTheLettersAToZOnly)
{
    // "plant1" and "PLANT1" differ only in case. The first in the list wins, so even the wanted
    // text "PLANT1" gives index 1 and not the exact match at 4.
    const QStringList names = {"Alpha", "plant1", "Zeta", "äbc", "PLANT1"};
    const struct {
        const char* wanted;
        int index;
    } cases[] = {
        {"Plant1", 1}, {"PLANT1", 1}, {"zeta", 2}, {"alpha", 0}, {"äbc", 3},
        {"Äbc", -1},  // letters beyond A to Z must match exactly
        {"Plant", -1}, {"", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Find_Configuration(names, QString::fromUtf8(c.wanted)), c.index) << c.wanted;
}

TEST(ConfigurationNameOf, IsThePartBehindTheProjectsFolder)
{
    EXPECT_EQ(Configuration_Name_Of("/w/PROJECTS", "/w/PROJECTS/Plant1"), "Plant1");
    EXPECT_EQ(Configuration_Name_Of("/w/PROJECTS", ""), "");
    // A folder that merely begins with the same letters does not count: the path must go on with a
    // separator after PROJECTS.
    EXPECT_EQ(Configuration_Name_Of("/w/PROJECTS", "/w/PROJECTS2/Plant1"), "");
}

}  // namespace
