// What both update dialogs do alike: a read-back over an existing configuration, and a path that
// the updater's command line cannot carry.
#include "update_dialogs_fixture.h"

#include <QComboBox>
#include <QFile>
#include <gtest/gtest.h>

namespace {

TEST_F(UpdateDialogs, ReadBackAnsweredNoLeavesTheOldImageDeletedAndStartsNothing)
{
    Write(Path("PROJECTS/Plant1/ParGen.xml"), "<GeneralParameter/>");
    Write(Path("DOWNLOAD/bank_A.bin"), QByteArray(300, '\5'));
    Write(Path("DOWNLOAD/bank_K.bin"), QByteArray(2048, '\5'));
    answer = MessageAnswer::No;

    auto serial = Serial(1, 0);
    serial->Btn_Update->click();
    EXPECT_FALSE(QFile::exists(Path("DOWNLOAD/bank_A.bin")));

    auto ethernet = Ethernet(1);
    Type_Address(*ethernet, {"127", "0", "0", "1"});
    ethernet->Btn_Ping->click();
    ethernet->Btn_Update->click();
    EXPECT_FALSE(QFile::exists(Path("DOWNLOAD/bank_K.bin")));

    const QString question = "Do you want to overvrite the current configuration?";
    const QString refused = "Create a new configuration before to donwload it";
    EXPECT_EQ(shown, (QStringList{question, refused, question, refused}));
    EXPECT_TRUE(log.Calls().isEmpty());
    EXPECT_EQ(Read_ParGen(), "<GeneralParameter/>");
}

// A second click on Update while a read-back runs (its pauses and its question let the window take
// events, as a double click would) starts no second, nested read-back.
TEST_F(UpdateDialogs, ReadBackRunsOnceWhateverTheClicksMeanwhile)
{
    Write(Path("PROJECTS/Plant1/ParGen.xml"), "<GeneralParameter/>");
    auto serial = Serial(1, 0);
    auto ethernet = Ethernet(1);
    Type_Address(*ethernet, {"127", "0", "0", "1"});
    ethernet->Btn_Ping->click();
    for (Update_Dialog* dialog : {static_cast<Update_Dialog*>(serial.get()), static_cast<Update_Dialog*>(ethernet.get())}) {
        int questions = 0;
        Set_Message_Handler([&](MessageKind kind, const QString&) {
            if (kind == MessageKind::Confirmation && ++questions == 1)
                dialog->Btn_Update->click();
            return MessageAnswer::Yes;
        });
        dialog->Btn_Update->click();
        EXPECT_EQ(questions, 1);
    }
    const QList<ProbeCall> calls = log.Calls();
    ASSERT_EQ(calls.size(), 2) << "one updater run for each dialog";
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
        values.Exe_Dir = c.workspace;
        values.Master_Dir = c.workspace + "/MASTER";
        values.Download_Dir = c.workspace + "/DOWNLOAD";
        values.Project_Dir = c.workspace + "/PROJECTS/" + c.project;
        values.ParGen_Path = values.Project_Dir + "/ParGen.xml";
        for (const QString& folder : {values.Master_Dir, values.Download_Dir, values.Project_Dir + "/bin"})
            ASSERT_TRUE(QDir().mkpath(folder));
        for (const char* updater : {"serupdate", "netupdate"})
            ASSERT_TRUE(QFile::copy(ProbeLog::Program(), c.workspace + "/" + updater));
        Write(values.ParGen_Path, "<GeneralParameter/>");
        Write(values.Download_Dir + "/bank_A.bin", QByteArray(300, '\5'));
        Write(values.Download_Dir + "/bank_K.bin", QByteArray(2048, '\5'));
        const bool inWorkspace = c.project == QLatin1String("Plant1");
        const QString unfit = heading + "\n%1\nIt holds a double quote.";

        shown.clear();
        auto update = Serial(0, 0);
        update->CB_Com->setCurrentIndex(update->CB_Com->findData("/tmp/sim-b"));
        update->Btn_Next->click();
        update->Btn_Update->click();
        auto netUpdate = Ethernet(0);
        Type_Address(*netUpdate, {"127", "0", "0", "1"});
        netUpdate->Btn_Ping->click();
        netUpdate->Btn_Next->click();
        netUpdate->Btn_Update->click();
        // A read-back goes into the workspace's download folder, which a configuration's name
        // does not touch.
        if (inWorkspace) {
            auto readBack = Serial(1, 0);
            readBack->Btn_Update->click();
            auto netReadBack = Ethernet(1);
            Type_Address(*netReadBack, {"127", "0", "0", "1"});
            netReadBack->Btn_Ping->click();
            netReadBack->Btn_Update->click();
        }

        const QStringList expected = inWorkspace ? QStringList{unfit.arg(values.Master_Dir),
                                                              unfit.arg(values.Master_Dir + "/fw_rpeth.sim"),
                                                              unfit.arg(values.Master_Dir),
                                                              unfit.arg(values.Master_Dir + "/fw_rpm.sim")}
                                                 : QStringList{unfit.arg(values.Project_Dir + "/bin/bank_A.bin"),
                                                              unfit.arg(values.Project_Dir + "/bin/bank_K.bin")};
        EXPECT_EQ(shown, expected) << shown.join(" | ").toStdString();
        EXPECT_TRUE(log.Calls().isEmpty()) << "an updater was started";
        EXPECT_TRUE(QFile::exists(values.Download_Dir + "/bank_A.bin"));
        EXPECT_TRUE(QFile::exists(values.Download_Dir + "/bank_K.bin"));
        EXPECT_EQ(Read_ParGen(), "<GeneralParameter/>");
        EXPECT_FALSE(QFile::exists(values.Project_Dir + "/" + "history.csv")) << "a run that never started is recorded";
    }
}

}  // namespace
