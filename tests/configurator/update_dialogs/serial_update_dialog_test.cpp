// The serial update dialog: its two steps, the read-back's one, the port it starts serupdate on.
#include "update_dialogs_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

// Clicks through Serial_Update_Dialog as a user would and compares the parameters it gives to the
// updater, which is a probe that only logs its start. The fixture's Serial() opens the dialog,
// with type form 0 for an update and 1 for a read-back. A click on Update returns after the probe
// has ended, so log.Calls() and the recorded messages can be read on the next line.
// Program_Values().Last_Port is the one thing that passes from one dialog to the next.
TEST_F(UpdateDialogs, SerialUpdateGoesThroughBothSteps)
{
    auto dialog = Serial(0, 1);
    EXPECT_EQ(dialog->windowTitle(), "Update Device by Serial");
    EXPECT_EQ(dialog->L_SW_Desc->text(), "Update Device Using the Serial Port");
    EXPECT_EQ(dialog->size(), QSize(350, 233));
    const QStringList ports = [&] {
        QStringList items;
        for (int i = 0; i < dialog->CB_Com->count(); ++i)
            items << dialog->CB_Com->itemText(i);
        return items;
    }();
    // The machine's own ports may come first in the list, so just the last two entries are known.
    // With fewer than two, the index sums below would mean nothing.
    ASSERT_GE(ports.size(), 2);
    EXPECT_EQ(ports.mid(ports.size() - 2), (QStringList{"/tmp/sim-a", "/tmp/sim-b"}));
    EXPECT_EQ(dialog->CB_Com->currentIndex(), 0);
    EXPECT_EQ(dialog->CB_Com->pos(), QPoint(54, 151));
    // isVisible() is true only inside a shown window, so these checks depend on Serial() having
    // called show().
    EXPECT_TRUE(dialog->Btn_Next->isVisible());
    EXPECT_FALSE(dialog->Btn_Update->isVisible());
    EXPECT_FALSE(dialog->CB_Firmware->isVisible());

    // Picks /tmp/sim-b, not the entry preselected at index 0, so the first logged parameter proves
    // that the choice outlives the hiding of the list.
    dialog->CB_Com->setCurrentIndex(ports.size() - 1);
    dialog->Btn_Next->click();
    EXPECT_FALSE(dialog->CB_Com->isVisible());
    EXPECT_FALSE(dialog->Btn_Next->isVisible());
    EXPECT_TRUE(dialog->Btn_Update->isVisible());
    EXPECT_EQ(dialog->CB_Read_Firm->pos(), QPoint(56, 119));
    EXPECT_TRUE(dialog->CB_Read_Conf->isChecked());

    // serupdate reads back every write: the read-back boxes follow their write box alone.
    EXPECT_FALSE(dialog->CB_Read_Firm->isEnabled());
    EXPECT_FALSE(dialog->CB_Read_Conf->isEnabled());
    // setChecked() works on a disabled box too. The first run still carries PR, so the box's own
    // state does not decide the parameter.
    dialog->CB_Read_Conf->setChecked(false);
    dialog->Btn_Update->click();
    // Clearing the write box clears its read-back box as well, which turns FW FR of the first run
    // into NO NO in the second.
    dialog->CB_Firmware->setChecked(false);
    EXPECT_FALSE(dialog->CB_Read_Firm->isChecked());
    dialog->Btn_Update->click();
    const QList<ProbeCall> calls = log.Calls();
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0].Arguments, (QStringList{"/tmp/sim-b", "FW", "FR", "PW", "PR", Path("MASTER") + "/",
                                               Path("PROJECTS/Plant1/bin/bank_A.bin"), "1"}));
    // mid(1, 4) takes the four operation parameters and leaves out the port before them and the
    // paths after them.
    EXPECT_EQ(calls[1].Arguments.mid(1, 4), (QStringList{"NO", "NO", "PW", "PR"}));
    // The probe leaves no result record: the run's result is unknown, and said so.
    EXPECT_EQ(shown, QStringList(2, "The update of the device did not end with OK. Result: UNKNOWN\n"
                                    "the updater ended without a result record; exit status 0\n\n"
                                    "Update History, in the main window, keeps the record of this run."));
    EXPECT_TRUE(dialog->isVisible()) << "the dialog stays open after an update";
}

TEST_F(UpdateDialogs, SerialNextWithoutAPortStaysInStepOne)
{
    auto dialog = Serial(0, 0);
    // The two extra ports are listed on any machine, so the list must be emptied by hand to have
    // no port selected.
    dialog->CB_Com->clear();
    dialog->Btn_Next->click();
    EXPECT_EQ(shown, QStringList{"Error! Select the COM port to use for the Update"});
    EXPECT_TRUE(dialog->CB_Com->isVisible());
    EXPECT_FALSE(dialog->Btn_Update->isVisible());
}

TEST_F(UpdateDialogs, SerialReadBackWithoutAPortStartsNothing)
{
    auto dialog = Serial(1, 0);
    dialog->CB_Com->clear();
    dialog->Btn_Update->click();
    EXPECT_EQ(shown, QStringList{"Error! Select the COM port to use for the Update"});
    EXPECT_TRUE(log.Calls().isEmpty());
}

TEST_F(UpdateDialogs, SerialReadBackIsOneStepWithFixedOperations)
{
    auto dialog = Serial(1, 1);
    EXPECT_EQ(dialog->windowTitle(), "Download Configuration by Serial");
    EXPECT_EQ(dialog->L_SW_Desc->text(), "Download Configuration by Serial Port");
    EXPECT_FALSE(dialog->Btn_Next->isVisible());
    EXPECT_FALSE(dialog->Btn_Cancel->isVisible());
    EXPECT_TRUE(dialog->Btn_Update->isVisible());
    EXPECT_EQ(dialog->Btn_Update->x(), 16);
    dialog->CB_Firmware->setChecked(true);  // the boxes do not count in a read-back
    // The extra ports stand last, so count() - 2 is /tmp/sim-a.
    dialog->CB_Com->setCurrentIndex(dialog->CB_Com->count() - 2);
    dialog->Btn_Update->click();

    const QList<ProbeCall> calls = log.Calls();
    ASSERT_EQ(calls.size(), 1);
    // Operations are NO NO NO PR despite the ticked firmware box, and the image path lies in
    // DOWNLOAD, not in the configuration's bin folder.
    EXPECT_EQ(calls[0].Arguments, (QStringList{"/tmp/sim-a", "NO", "NO", "NO", "PR", Path("MASTER") + "/",
                                               Path("DOWNLOAD/bank_A.bin"), "1"}));
    // The run's unknown result first, then what the reader makes of the image the probe did not leave.
    EXPECT_EQ(shown, (QStringList{"The read-back of the configuration did not end with OK. Result: UNKNOWN\n"
                                  "the updater ended without a result record; exit status 0\n\n"
                                  "Update History, in the main window, keeps the record of this run.",
                                  "Error in the file of configuration"}));
}

// The port that an update or a read-back was started on is chosen first at the next opening.
TEST_F(UpdateDialogs, SerialRunsLeaveTheirPortChosenForTheNextOpening)
{
    auto update = Serial(0, 0);
    // findData() finds the port by its stored path, whatever other ports the machine lists before
    // it.
    update->CB_Com->setCurrentIndex(update->CB_Com->findData("/tmp/sim-b"));
    update->Btn_Next->click();
    update->Btn_Update->click();
    EXPECT_EQ(Program_Values().Last_Port, "/tmp/sim-b");
    update->hide();

    // This is a new dialog object, so its selection can come only from Last_Port.
    auto readBack = Serial(1, 0);
    EXPECT_EQ(readBack->CB_Com->currentData().toString(), "/tmp/sim-b");
    readBack->CB_Com->setCurrentIndex(readBack->CB_Com->findData("/tmp/sim-a"));
    // With a parameter file present the read-back asks before it overwrites; without the file
    // there would be no question to answer with No.
    Write(Path("PROJECTS/Plant1/ParGen.xml"), "<GeneralParameter/>");
    answer = MessageAnswer::No;
    readBack->Btn_Update->click();
    EXPECT_EQ(Program_Values().Last_Port, "/tmp/sim-b") << "a read-back called off started nothing";
    answer = MessageAnswer::Yes;
    readBack->Btn_Update->click();
    EXPECT_EQ(Program_Values().Last_Port, "/tmp/sim-a");

    const QList<ProbeCall> calls = log.Calls();
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0].Arguments.value(0), "/tmp/sim-b");
    EXPECT_EQ(calls[1].Arguments.value(0), "/tmp/sim-a");
}

}  // namespace
