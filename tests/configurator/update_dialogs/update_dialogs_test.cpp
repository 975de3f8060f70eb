// Both update dialogs on their own, with a program of the tests' own in place of the updaters
// that records how it was started.
#include "common/program_values.h"
#include "launch_probe.h"
#include "localisation/language.h"
#include "update_dialogs/serial_update_dialog.h"
#include "update_dialogs/ethernet_update_dialog.h"
#include "widgets/lb_button.h"
#include "widgets/message_box.h"

#include <QCheckBox>
#include <QComboBox>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Answers every echo at once.
class Answering_Echo : public Echo_Client {
public:
    // The result is the number of bytes sent, which the dialog takes for a complete reply, so
    // Btn_Ping succeeds for whatever address is typed.
    int Echo(const QString&, const QByteArray& data, std::chrono::milliseconds) override { return static_cast<int>(data.size()); }
};

// Holds what the tests below share: a temporary workspace, the probe's log, the messages shown and
// the answer for the next question. Each test gets a new object, but Program_Values(), the message
// handler and the environment belong to the whole process and are set again every time.
class UpdateDialogs : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(workspace.isValid());
        // A reference to the program-wide values, so what is set here is what the dialogs read.
        ProgramValues& values = Program_Values();
        Load_Default_Texts(values);
        values.SW_Code_Text = "QX20418";
        values.Exe_Dir = workspace.path();
        values.Master_Dir = workspace.filePath("MASTER");
        values.Download_Dir = workspace.filePath("DOWNLOAD");
        values.Project_Dir = workspace.filePath("PROJECTS/Plant1");
        values.ParGen_Path = values.Project_Dir + "/ParGen.xml";
        // Without clearing, the port or address of an earlier test would be filled in at the first
        // opening.
        values.Last_IP.clear();
        values.Last_Port.clear();
        // Master_Dir and Download_Dir are made too, since the dialogs are given them as existing
        // folders.
        for (const QString& folder : {values.Master_Dir, values.Download_Dir, values.Project_Dir + "/bin"})
            QDir().mkpath(folder);
        // One probe under two names, so log.Calls() holds serial and Ethernet starts together, in
        // the order they happened.
        for (const char* updater : {"serupdate", "netupdate"})
            ASSERT_TRUE(QFile::copy(ProbeLog::Program(), workspace.filePath(updater)));
        qputenv("EXTRA_SERIAL_PORTS", "/tmp/sim-a:/tmp/sim-b");
        // Messages are stored in the order they appear, which lets a test check that a question
        // came before its consequence. Only confirmations look at answer.
        Set_Message_Handler([this](MessageKind kind, const QString& text) {
            shown.append(text);
            return kind == MessageKind::Confirmation ? answer : MessageAnswer::Ok;
        });
    }
    void TearDown() override
    {
        // The lambda captured this; left installed, it would point to a destroyed fixture.
        Set_Message_Handler({});
        qunsetenv("EXTRA_SERIAL_PORTS");
    }
    QString Path(const QString& name) const { return workspace.filePath(name); }
    void Write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Opens the dialog as the main window would: form and hardware type first, then show(). The
    // caller owns it, so it closes at the end of the test unless hidden before.
    std::unique_ptr<Serial_Update_Dialog> Serial(int typeForm, int hardwareType)
    {
        auto dialog = std::make_unique<Serial_Update_Dialog>();
        dialog->Type_Form = typeForm;
        dialog->Hardware_Type = hardwareType;
        dialog->show();
        return dialog;
    }
    std::unique_ptr<Ethernet_Update_Dialog> Ethernet(int typeForm)
    {
        auto dialog = std::make_unique<Ethernet_Update_Dialog>();
        // The echo client is replaced before the dialog is shown, so no ping in these tests
        // reaches the network.
        dialog->Set_Echo_Client(std::make_unique<Answering_Echo>());
        dialog->Type_Form = typeForm;
        dialog->show();
        return dialog;
    }
    // Reads the file that ParGen_Path names at the time of the call, which matters where a test
    // moves the workspace. A file that cannot be opened gives empty bytes.
    QByteArray Read_ParGen() const
    {
        QFile file(Program_Values().ParGen_Path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Sets the texts directly, without key presses, so the jump that a typed dot causes does not
    // happen. The list needs four parts.
    static void Type_Address(Ethernet_Update_Dialog& dialog, const QStringList& parts)
    {
        QLineEdit* fields[] = {dialog.E_IP1, dialog.E_IP2, dialog.E_IP3, dialog.E_IP4};
        for (int i = 0; i < 4; ++i)
            fields[i]->setText(parts[i]);
    }

    QTemporaryDir workspace;
    ProbeLog log;
    QStringList shown;
    MessageAnswer answer = MessageAnswer::Yes;
};

// Covers the serial update from opening to a second run. Step one offers the port and Next; step
// two hides them and offers the operations and Update. The same dialog then starts the updater
// twice with different boxes.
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
    ASSERT_GE(ports.size(), 2);
    // The extra ports come after those of the machine itself, so the comparison counts from the
    // end.
    EXPECT_EQ(ports.mid(ports.size() - 2), (QStringList{"/tmp/sim-a", "/tmp/sim-b"}));
    EXPECT_EQ(dialog->CB_Com->currentIndex(), 0);
    EXPECT_EQ(dialog->CB_Com->pos(), QPoint(54, 151));
    EXPECT_TRUE(dialog->Btn_Next->isVisible());
    EXPECT_FALSE(dialog->Btn_Update->isVisible());
    EXPECT_FALSE(dialog->CB_Firmware->isVisible());

    // Takes the last port, /tmp/sim-b, since the first one is preselected and would prove nothing
    // about the choice.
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
    // Code can change a disabled box where a user cannot. PR in the first call shows that an
    // update still reads back what it writes.
    dialog->CB_Read_Conf->setChecked(false);
    dialog->Btn_Update->click();
    dialog->CB_Firmware->setChecked(false);
    EXPECT_FALSE(dialog->CB_Read_Firm->isChecked());
    dialog->Btn_Update->click();
    const QList<ProbeCall> calls = log.Calls();
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0].Arguments, (QStringList{"/tmp/sim-b", "FW", "FR", "PW", "PR", Path("MASTER") + "/",
                                               Path("PROJECTS/Plant1/bin/bank_A.bin"), "1"}));
    // Only the four operations are compared; with the firmware box cleared the second call has NO
    // NO in place of FW FR.
    EXPECT_EQ(calls[1].Arguments.mid(1, 4), (QStringList{"NO", "NO", "PW", "PR"}));
    // The probe leaves no result record: the run's result is unknown, and said so.
    EXPECT_EQ(shown, QStringList(2, "The update of the device did not end with OK. Result: UNKNOWN\n"
                                    "the updater ended without a result record; exit status 0\n\n"
                                    "Update History, in the main window, keeps the record of this run."));
    EXPECT_TRUE(dialog->isVisible()) << "the dialog stays open after an update";
}

// Next is refused while no port is selected, and the dialog neither moves on nor closes.
TEST_F(UpdateDialogs, SerialNextWithoutAPortStaysInStepOne)
{
    auto dialog = Serial(0, 0);
    dialog->CB_Com->clear();
    dialog->Btn_Next->click();
    EXPECT_EQ(shown, QStringList{"Error! Select the COM port to use for the Update"});
    EXPECT_TRUE(dialog->CB_Com->isVisible());
    EXPECT_FALSE(dialog->Btn_Update->isVisible());
}

// A read-back has no Next, so the check for a port has to happen on Update.
TEST_F(UpdateDialogs, SerialReadBackWithoutAPortStartsNothing)
{
    auto dialog = Serial(1, 0);
    dialog->CB_Com->clear();
    dialog->Btn_Update->click();
    EXPECT_EQ(shown, QStringList{"Error! Select the COM port to use for the Update"});
    EXPECT_TRUE(log.Calls().isEmpty());
}

// A read-back skips step one, so port list and Update are there together from the start. Its
// operations do not depend on the boxes.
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
    // Second from the end is /tmp/sim-a.
    dialog->CB_Com->setCurrentIndex(dialog->CB_Com->count() - 2);
    dialog->Btn_Update->click();

    const QList<ProbeCall> calls = log.Calls();
    ASSERT_EQ(calls.size(), 1);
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
    // Looks the port up by its path, as its position depends on the ports of the machine.
    update->CB_Com->setCurrentIndex(update->CB_Com->findData("/tmp/sim-b"));
    update->Btn_Next->click();
    update->Btn_Update->click();
    EXPECT_EQ(Program_Values().Last_Port, "/tmp/sim-b");
    update->hide();

    // Nothing of the first dialog is handed to this one, so the preselected port must have come by
    // way of Last_Port.
    auto readBack = Serial(1, 0);
    EXPECT_EQ(readBack->CB_Com->currentData().toString(), "/tmp/sim-b");
    readBack->CB_Com->setCurrentIndex(readBack->CB_Com->findData("/tmp/sim-a"));
    // The parameter file makes the read-back ask its question, which the next click answers with
    // No.
    Write(Path("PROJECTS/Plant1/ParGen.xml"), "<GeneralParameter/>");
    answer = MessageAnswer::No;
    readBack->Btn_Update->click();
    EXPECT_EQ(Program_Values().Last_Port, "/tmp/sim-b") << "a read-back called off started nothing";
    answer = MessageAnswer::Yes;
    readBack->Btn_Update->click();
    EXPECT_EQ(Program_Values().Last_Port, "/tmp/sim-a");

    const QList<ProbeCall> calls = log.Calls();
    // Three clicks on Update but two starts: the refused read-back is missing from the log.
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0].Arguments.value(0), "/tmp/sim-b");
    EXPECT_EQ(calls[1].Arguments.value(0), "/tmp/sim-a");
}

// The old image is deleted before the question is asked, so it is gone even after a No. The
// parameter file stays as it was. Both dialogs have to behave alike, each with its own image name.
TEST_F(UpdateDialogs, ReadBackAnsweredNoLeavesTheOldImageDeletedAndStartsNothing)
{
    Write(Path("PROJECTS/Plant1/ParGen.xml"), "<GeneralParameter/>");
    // The files only have to exist so that their deletion can be seen; neither is read in this
    // test.
    Write(Path("DOWNLOAD/bank_A.bin"), QByteArray(300, '\5'));
    Write(Path("DOWNLOAD/bank_K.bin"), QByteArray(2048, '\5'));
    answer = MessageAnswer::No;

    auto serial = Serial(1, 0);
    serial->Btn_Update->click();
    EXPECT_FALSE(QFile::exists(Path("DOWNLOAD/bank_A.bin")));

    auto ethernet = Ethernet(1);
    Type_Address(*ethernet, {"127", "0", "0", "1"});
    // A read-back by Ethernet also needs a found device; without the ping it would stop before its
    // question.
    ethernet->Btn_Ping->click();
    ethernet->Btn_Update->click();
    EXPECT_FALSE(QFile::exists(Path("DOWNLOAD/bank_K.bin")));

    const QString question = "Do you want to overvrite the current configuration?";
    const QString refused = "Create a new configuration before to donwload it";
    // Two messages for each dialog, the serial pair first: the question, then the notice that
    // follows a No.
    EXPECT_EQ(shown, (QStringList{question, refused, question, refused}));
    EXPECT_TRUE(log.Calls().isEmpty());
    EXPECT_EQ(Read_ParGen(), "<GeneralParameter/>");
}

// A second click on Update while a read-back runs (its pauses and its question let the window take
// events, as a double click would) starts no second, nested read-back.
TEST_F(UpdateDialogs, ReadBackRunsOnceWhateverTheClicksMeanwhile)
{
    // Without this file there would be no question, and the second click is made from inside the
    // question.
    Write(Path("PROJECTS/Plant1/ParGen.xml"), "<GeneralParameter/>");
    auto serial = Serial(1, 0);
    auto ethernet = Ethernet(1);
    Type_Address(*ethernet, {"127", "0", "0", "1"});
    ethernet->Btn_Ping->click();
    // The casts bring both dialogs to their common base, as the list needs a single type.
    for (Update_Dialog* dialog : {static_cast<Update_Dialog*>(serial.get()), static_cast<Update_Dialog*>(ethernet.get())}) {
        int questions = 0;
        // Takes the place of the fixture's handler, so nothing goes into shown here. It refers to
        // questions and dialog of this turn of the loop; the next turn or TearDown replaces it
        // before it could be called again.
        Set_Message_Handler([&](MessageKind kind, const QString&) {
            // Only the first question clicks again. If the dialog did start a nested read-back,
            // that one's question would raise the count to 2 and end there, and not click on
            // without end.
            if (kind == MessageKind::Confirmation && ++questions == 1)
                dialog->Btn_Update->click();
            return MessageAnswer::Yes;
        });
        dialog->Btn_Update->click();
        EXPECT_EQ(questions, 1);
    }
    const QList<ProbeCall> calls = log.Calls();
    ASSERT_EQ(calls.size(), 2) << "one updater run for each dialog";
    // value() gives an empty string when a parameter is missing, so a short call fails the
    // comparison and does not stop the program. PR at index 4 marks the serial read-back, and the
    // address at index 0 the Ethernet one.
    EXPECT_EQ(calls[0].Arguments.value(4), "PR");
    EXPECT_EQ(calls[1].Arguments.value(0), "127.0.0.1");
}

// A workspace or a configuration in a real folder whose name holds a double quote: the updater's
// command line could not carry the path, and every later parameter would shift (a read-back would
// write into a file "0"). No updater starts, the message names the path, and a read-back leaves
// the old image and the parameter file alone.
TEST_F(UpdateDialogs, APathTheCommandLineCannotCarryStartsNothingAndIsNamed)
{
    const QString heading = "The updater was not started: its command line cannot carry this path:";
    // In the first case the quote lies in the workspace, and so in the paths below it; in the
    // second only the configuration's folder name has it.
    const struct {
        const char* name;
        QString workspace;
        QString project;
    } cases[] = {
        {"the workspace", Path("ws\"x"), "Plant1"},
        {"the configuration folder", Path("ws"), "Plant\"1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramValues& values = Program_Values();
        // Moves all paths of the program-wide values away from those that SetUp chose. The next
        // test's SetUp sets them again.
        values.Exe_Dir = c.workspace;
        values.Master_Dir = c.workspace + "/MASTER";
        values.Download_Dir = c.workspace + "/DOWNLOAD";
        values.Project_Dir = c.workspace + "/PROJECTS/" + c.project;
        values.ParGen_Path = values.Project_Dir + "/ParGen.xml";
        // The folders really exist, quote and all, so a refusal can only come from the quote and
        // not from a missing folder.
        for (const QString& folder : {values.Master_Dir, values.Download_Dir, values.Project_Dir + "/bin"})
            ASSERT_TRUE(QDir().mkpath(folder));
        // The updaters are in the new workspace as well. An empty log then means that the dialog
        // held back, not that there was no program to start.
        for (const char* updater : {"serupdate", "netupdate"})
            ASSERT_TRUE(QFile::copy(ProbeLog::Program(), c.workspace + "/" + updater));
        Write(values.ParGen_Path, "<GeneralParameter/>");
        Write(values.Download_Dir + "/bank_A.bin", QByteArray(300, '\5'));
        Write(values.Download_Dir + "/bank_K.bin", QByteArray(2048, '\5'));
        const bool inWorkspace = c.project == QLatin1String("Plant1");
        // %1 is filled in with the path expected for each message.
        const QString unfit = heading + "\n%1\nIt holds a double quote.";

        // Emptied for each case, because the messages of the first would stand before those of the
        // second.
        shown.clear();
        auto update = Serial(0, 0);
        update->CB_Com->setCurrentIndex(update->CB_Com->findData("/tmp/sim-b"));
        update->Btn_Next->click();
        update->Btn_Update->click();
        auto netUpdate = Ethernet(0);
        Type_Address(*netUpdate, {"127", "0", "0", "1"});
        // The ping and Next have to succeed first, so that the refusal comes from the path check
        // on Update.
        netUpdate->Btn_Ping->click();
        netUpdate->Btn_Next->click();
        netUpdate->Btn_Update->click();
        // A read-back goes into the workspace's download folder, which a configuration's name
        // does not touch.
        if (inWorkspace) {
            // The port preselected at opening is enough here, since the run does not get as far as
            // using it.
            auto readBack = Serial(1, 0);
            readBack->Btn_Update->click();
            auto netReadBack = Ethernet(1);
            Type_Address(*netReadBack, {"127", "0", "0", "1"});
            netReadBack->Btn_Ping->click();
            netReadBack->Btn_Update->click();
        }

        // One message for each click on Update, in the order of the clicks above. With a quote in
        // the workspace the image path holds it too, but the message names the master folder or
        // the firmware file, which stand earlier among the parameters. In the second case those
        // are free of quotes, and the image path is named.
        const QStringList expected = inWorkspace ? QStringList{unfit.arg(values.Master_Dir),
                                                              unfit.arg(values.Master_Dir + "/fw_rpeth.sim"),
                                                              unfit.arg(values.Master_Dir),
                                                              unfit.arg(values.Master_Dir + "/fw_rpm.sim")}
                                                 : QStringList{unfit.arg(values.Project_Dir + "/bin/bank_A.bin"),
                                                              unfit.arg(values.Project_Dir + "/bin/bank_K.bin")};
        EXPECT_EQ(shown, expected) << shown.join(" | ").toStdString();
        EXPECT_TRUE(log.Calls().isEmpty()) << "an updater was started";
        // A read-back refused by its question loses the old image; here it survives, so the paths
        // are checked before anything is deleted.
        EXPECT_TRUE(QFile::exists(values.Download_Dir + "/bank_A.bin"));
        EXPECT_TRUE(QFile::exists(values.Download_Dir + "/bank_K.bin"));
        // No question about overwriting appears among the messages either, so the check comes
        // before it.
        EXPECT_EQ(Read_ParGen(), "<GeneralParameter/>");
        EXPECT_FALSE(QFile::exists(values.Project_Dir + "/" + "history.csv")) << "a run that never started is recorded";
    }
}

TEST_F(UpdateDialogs, EthernetNeedsAFoundDeviceBeforeNextAndReadBack)
{
    // Type form 0 is the update, whose way on is Next; form 1 is the read-back, which goes on with
    // Update. Both have to be refused while Esegui_Ping is false.
    for (int typeForm : {0, 1}) {
        auto dialog = Ethernet(typeForm);
        EXPECT_EQ(dialog->windowTitle(), typeForm ? "Download Configuration from Etherner (UDP)" : "Update Firmware from Etherner (UDP)");
        EXPECT_FALSE(dialog->Esegui_Ping);
        (typeForm ? dialog->Btn_Update : dialog->Btn_Next)->click();
        // The address fields are still there, so the user can correct the address and ping again.
        EXPECT_TRUE(dialog->E_IP1->isVisible());
    }
    EXPECT_EQ(shown, QStringList(2, "Device not found in network"));
    EXPECT_TRUE(log.Calls().isEmpty());
}

TEST_F(UpdateDialogs, EthernetUpdateStartsNetupdateWithTheCheckedAddress)
{
    // 300 is more than one part of an address can hold, so the stored address is not put into the
    // fields.
    Program_Values().Last_IP = "127.0.0.300";  // refused: the fields keep their texts
    auto dialog = Ethernet(0);
    EXPECT_EQ(dialog->E_IP1->text(), "0");
    EXPECT_EQ(dialog->L_IP_Address->text(), "Insert the IP Address of  QH20418");
    // Leading zeros: the address pinged is the decimal one, and so is the one handed on.
    Type_Address(*dialog, {" 127", "0 ", "00", " 010 "});
    dialog->Btn_Ping->click();
    // An ASSERT, since without a found device Next would stay in step one and the rest would fail
    // for that reason alone.
    ASSERT_TRUE(dialog->Esegui_Ping);
    dialog->Btn_Next->click();
    EXPECT_EQ(Program_Values().Last_IP, " 127.0 .00. 010 ") << "kept as typed";
    EXPECT_FALSE(dialog->E_IP1->isVisible());
    EXPECT_TRUE(dialog->CB_Firmware->isVisible());

    EXPECT_TRUE(dialog->CB_Read_Conf->isEnabled()) << "netupdate honours the read-back boxes";
    // Only the write box is cleared. Its read-back box keeps its tick, which gives NO PR at the
    // end of the operations, unlike in the serial dialog, where the two go together.
    dialog->CB_Conf->setChecked(false);
    dialog->Btn_Update->click();
    // Text typed into a field must not add or change parameters.
    Type_Address(*dialog, {"127", "0", "0", "1\" \"--x"});
    dialog->Btn_Update->click();
    // Blanks around a number were accepted above, but one between digits is refused: "1 2" must
    // not turn into 12 or into two parameters.
    Type_Address(*dialog, {"127", "0", "0", "1 2"});
    dialog->Btn_Update->click();

    const QList<ProbeCall> calls = log.Calls();
    ASSERT_EQ(calls.size(), 1);
    // " 010 " arrives as 10: the blanks are dropped and the leading zero does not make it octal,
    // which would be 8.
    EXPECT_EQ(calls[0].Arguments, (QStringList{"127.0.0.10", "2007", "FW", "FR", "NO", "PR", Path("MASTER/fw_rpeth.sim"),
                                               Path("PROJECTS/Plant1/bin/bank_K.bin")}));
    EXPECT_EQ(shown, QStringList(2, "Error!!! Check the Ip Address"));

    // Hiding and showing the same object counts as a new opening. The found device is forgotten,
    // so a new ping is needed before Next.
    dialog->hide();
    dialog->show();  // a new opening: step 1 again, the address from the last Next
    EXPECT_TRUE(dialog->E_IP1->isVisible());
    EXPECT_FALSE(dialog->Esegui_Ping);
    // The stored " 127.0 .00. 010 " is split at its dots and trimmed, while the zeros stay as
    // typed.
    EXPECT_EQ(QStringList({dialog->E_IP1->text(), dialog->E_IP2->text(), dialog->E_IP3->text(), dialog->E_IP4->text()}),
              (QStringList{"127", "0", "00", "010"}));
}

TEST_F(UpdateDialogs, DotMovesToTheNextAddressField)
{
    auto dialog = Ethernet(0);
    dialog->activateWindow();
    // Key presses and focusWidget() need the active window; without one no field would have the
    // focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    // Emptied first, so that the fields hold only what is typed below.
    Type_Address(*dialog, {"", "", "", ""});
    dialog->E_IP1->setFocus();
    QLineEdit* fields[] = {dialog->E_IP1, dialog->E_IP2, dialog->E_IP3, dialog->E_IP4};
    // Each text ends with the dot that should move the focus. The dot itself is not kept: "10."
    // leaves 10 in the first field.
    const char* typed[] = {"10.", "1.", "2."};
    for (int i = 0; i < 3; ++i) {
        QTest::keyClicks(fields[i], typed[i]);
        EXPECT_EQ(QApplication::focusWidget(), fields[i + 1]) << i;
    }
    // There is no field after the fourth to move to, so here the dot stays in the text.
    QTest::keyClicks(dialog->E_IP4, "3.");
    EXPECT_EQ(QStringList({dialog->E_IP1->text(), dialog->E_IP2->text(), dialog->E_IP3->text(), dialog->E_IP4->text()}),
              (QStringList{"10", "1", "2", "3."}))
        << "the fourth field takes the dot";
}

}  // namespace
