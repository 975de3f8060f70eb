// The main window's device steps: Update Device opens the dialog of the stored hardware type once
// the images are written, Download Configuration the dialog of the chosen row.
#include "workflow_fixture.h"

#include <QComboBox>
#include <gtest/gtest.h>

namespace {

// An entry of "opened" names the dialog kind, then 0 for an update or 1 for a download, and for
// the serial dialog also the hardware type: type 1 gives "Ser 0 1". Type 2 goes to the Ethernet
// dialog, as do a value that is no number and a missing file, while an unlisted number such as 7
// is passed on to the serial dialog as it is.
TEST_F(Workflow, UpdateDeviceOpensTheDialogOfTheStoredHardwareType)
{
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
        // Without these removals the nullptr case would read the file of the case before it, and
        // the size checks below could pass on images left by an earlier click.
        QFile::remove(Program_Values().ParGen_Path);
        QDir(Project("Plant1/bin")).removeRecursively();
        if (c.parGen)
            Write("PROJECTS/Plant1/ParGen.xml", c.parGen);
        Click(Main().Btn_CreateBin);
        // Comparing the whole list also catches a second dialog opened by the same click.
        EXPECT_EQ(opened, QStringList{c.dialog}) << (c.parGen ? c.parGen : "no file");
        EXPECT_EQ(QFileInfo(Project("Plant1/bin/bank_K.bin")).size(), 2048);
        EXPECT_EQ(QFileInfo(Project("Plant1/bin/bank_A.bin")).size(), 300);
    }
    // The fallback to the Ethernet dialog is silent: neither the value "x" nor the missing file
    // brings up a message.
    EXPECT_TRUE(shown.isEmpty()) << shown.join("; ").toStdString();
    EXPECT_TRUE(shown_dialogs.isEmpty());
}

TEST_F(Workflow, UpdateDeviceStopsWhenTheParameterFileCannotBeParsed)
{
    Start_With_Active("Plant1");
    // The closing tag of the root is missing, so the file is not well-formed although its hardware
    // type is complete.
    Write("PROJECTS/Plant1/ParGen.xml", "<GeneralParameter><Hardware_Type>0</Hardware_Type>");
    Click(Main().Btn_CreateBin);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains("ParGen.xml")) << shown[0].toStdString();
    EXPECT_TRUE(opened.isEmpty());
    // No image may exist either, so the parameter file has to be parsed before the first image is
    // written.
    EXPECT_FALSE(QFileInfo::exists(Project("Plant1/bin/bank_K.bin")));
    EXPECT_FALSE(QFileInfo::exists(Project("Plant1/bin/bank_A.bin")));
}

TEST_F(Workflow, UpdateDeviceStopsWhenTheImagesCannotBeWritten)
{
    Start_With_Active("Plant1");
    // A file in place of the folder "bin" makes both image writes fail.
    ASSERT_TRUE(QDir(Project("Plant1/bin")).removeRecursively());
    Write("PROJECTS/Plant1/bin", "not a folder");
    // A valid parameter file leaves the image writes as the only reason to stop.
    Write("PROJECTS/Plant1/ParGen.xml", "<GeneralParameter><Hardware_Type>0</Hardware_Type></GeneralParameter>");
    Click(Main().Btn_CreateBin);
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(Workflow, DownloadConfOpensTheDialogOfTheChosenRow)
{
    Start_With_Active("Plant1");
    // Indexed by row: rows 0 and 1 lead to the serial dialog with that type, row 2 to the Ethernet
    // dialog.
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
        hardware->CB_HardType->setCurrentIndex(1);
        hardware->Btn_Cancel->click();
    });
    // One dialog shown proves that the click had its effect, so the empty "opened" below comes
    // from Cancel; it also guards the index 0.
    ASSERT_EQ(shown_dialogs.size(), 1);
    EXPECT_EQ(shown_dialogs[0], &windows->FDownloadHardware);
    EXPECT_TRUE(opened.isEmpty());
}

}  // namespace
