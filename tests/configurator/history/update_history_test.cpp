// The history of a configuration's updates: the CSV file a spreadsheet or a script reads, the
// record made of serupdate's result or of what the configurator knows, and the window that lists
// and exports it.

#include "common/program_values.h"
#include "history_samples.h"
#include "history/history_dialog.h"
#include "history/update_history.h"
#include "update_dialogs/recorded_run.h"

#include <QAbstractItemModel>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(UpdateHistory, AppendsRowsUnderOneHeaderAndReadsThemBackWhateverTheirCharacters)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(History_File_Name);
    const History_Record plain = Sample("OK");
    const History_Record odd = Sample("UNKNOWN", "a note, with \"quotes\"\nand a line end; ünïcode");
    // What the odd record should be once read back: only the line feed differs, now the four
    // characters \x0A, while quotes, comma and umlauts return as given.
    History_Record stored = odd;
    stored.Note = "a note, with \"quotes\"\\x0Aand a line end; ünïcode";
    QString error;
    ASSERT_TRUE(Append_History(path, plain, &error)) << error.toStdString();
    ASSERT_TRUE(Append_History(path, odd, &error)) << error.toStdString();
    const QByteArray text = Read(path);
    EXPECT_TRUE(text.startsWith("time,kind,link,port,adapter_serial,operations,hardware_type,device_id,firmware_file,"
                                "firmware_sha256,image_sha256,init,firmware,project,verdict,duration_s,note\r\n"));
    EXPECT_EQ(text.count("time,kind"), 1) << "one header";
    // The comma and the quotes put the field in quotes and double those inside it. The escaped
    // line feed is ordinary text by then and does not break the line.
    EXPECT_TRUE(text.contains("\"a note, with \"\"quotes\"\"\\x0Aand a line end; ünïcode\"\r\n")) << text.toStdString();
    // Whole records are compared, so a field that is lost or lands in another column fails here
    // too.
    EXPECT_EQ(Read_History(path), (QList<History_Record>{plain, stored})) << "the line end kept as a visible escape";
}

TEST(UpdateHistory, KeepsRowsItDoesNotKnowAndReadsColumnsByTheirNames)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(History_File_Name);
    // A later program's file: fields in another order and one more.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("verdict,time,extra\r\nOK,2026-01-01T00:00:00Z,kept as it was\r\n");
    // Closing flushes the buffered bytes, which Append_History must find on disk when it opens the
    // path itself.
    file.close();
    ASSERT_TRUE(Append_History(path, Sample("FAILED"), nullptr));
    // The foreign header and row must stay byte for byte, the unknown third column included; the
    // new row may only come after them.
    EXPECT_TRUE(Read(path).startsWith("verdict,time,extra\r\nOK,2026-01-01T00:00:00Z,kept as it was\r\n"));
    const QList<History_Record> records = Read_History(path);
    // A row is listed only if it has a verdict, so a count of two also shows that the appended
    // row's verdict was found.
    ASSERT_EQ(records.size(), 2);
    // Here the verdict is the first column and the time the second, the other way round than in
    // the program's own files; reading by position would swap them or miss them.
    EXPECT_EQ(records[0].Verdict, "OK");
    EXPECT_EQ(records[0].Time, "2026-01-01T00:00:00Z");
}

TEST(UpdateHistory, ARecordThatCannotBeWrittenLeavesTheFileAsItWas)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(History_File_Name);
    ASSERT_TRUE(Append_History(path, Sample("OK"), nullptr));
    const QByteArray before = Read(path);
    QString error;
    // The parent folder does not exist, and appending is expected to fail with a message and not
    // to create it.
    EXPECT_FALSE(Append_History(folder.filePath("missing/history.csv"), Sample("OK"), &error));
    EXPECT_FALSE(error.isEmpty());
    // A folder in the file's place cannot be opened for writing by any user, whereas a read-only
    // file would not stop a test run as root.
    ASSERT_TRUE(QDir().mkdir(folder.filePath("folder.csv")));
    EXPECT_FALSE(Append_History(folder.filePath("folder.csv"), Sample("OK"), &error));
    EXPECT_EQ(Read(path), before);
}

TEST(UpdateHistory, RecordOfARunFromTheUpdatersResultOrFromWhatTheConfiguratorKnows)
{
    QTemporaryDir folder;
    QFile image(folder.filePath("bank_K.bin"));
    ASSERT_TRUE(image.open(QIODevice::WriteOnly));
    // These three bytes are a standard SHA-256 example; their digest is expected further down,
    // where the image has to be hashed because no result gives its checksum.
    image.write("abc");
    image.close();
    const QByteArray result
        = R"({"time":"2026-12-15T10:00:00+01:00","port":"/dev/ttyUSB0","adapter_serial":"A50285BI",)"
          R"("operations":"NO NO PW PR","hardware_type":1,"device_id":37,"firmware_file":"","firmware_sha256":"",)"
          R"("image_sha256":"ff","status":["INIT : OK","FIRMWARE : Not Used","PROJECT : Error After Read"],)"
          R"("verdict":"FAILED","duration_ms":12345})";
    // The last two members are the firmware's path and the image's path. This run writes only the
    // project, so the first of them is empty.
    const Planned_Run serial{"update", "serial", "/dev/ttyUSB0", "NO NO PW PR", 1, {}, folder.filePath("bank_K.bin")};

    // After the time come four values the configurator knows by itself: whether the program
    // started, whether it ended, its exit status and the seconds it took.
    History_Record record = Run_Record(serial, result, "2026-12-15T09:59:59+01:00", true, true, 1, 12.4);
    EXPECT_EQ(record.Verdict, "FAILED");
    EXPECT_EQ(record.Adapter_Serial, "A50285BI");
    // The result holds this as a number, the record as text.
    EXPECT_EQ(record.Device_Id, "37");
    // The third status line, "PROJECT : Error After Read", without its label.
    EXPECT_EQ(record.Project, "Error After Read");
    // The updater's own duration goes before the 12.4 s measured outside: 12345 ms are 12.345 s,
    // kept to one decimal as 12.3.
    EXPECT_EQ(record.Duration_S, "12.3");
    EXPECT_EQ(record.Kind, "update");
    EXPECT_EQ(record.Note, "") << "no reason given";
    // The replacement puts a reason in front of the verdict. It works on a copy, since replace
    // changes the array it is called on.
    record = Run_Record(serial, QByteArray(result).replace(R"("verdict")", R"("reason":"port busy","verdict")"), "t", true,
                        true, 1, 1.0);
    EXPECT_EQ(record.Verdict, "FAILED");
    EXPECT_EQ(record.Note, "port busy") << "serupdate's reason is the row's note";

    // No result from serupdate: nothing is claimed.
    record = Run_Record(serial, "", "2026-12-15T09:59:59+01:00", true, true, 0, 3.0);
    // An exit status of 0 does not stand in for a verdict; it is only mentioned in the note.
    EXPECT_EQ(record.Verdict, "UNKNOWN") << "never OK without the updater's word";
    EXPECT_EQ(record.Note, "the updater ended without a result record; exit status 0");
    // Computed from the image file named in the plan, as the empty result cannot supply it.
    EXPECT_EQ(record.Image_Sha256, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // Text that is not JSON counts as no result. The program has not ended here, so the note tells
    // of the wait and leaves out the exit status of -1, which means nothing yet.
    record = Run_Record(serial, "not json", "t", true, false, -1, 150.0);
    EXPECT_EQ(record.Verdict, "UNKNOWN");
    EXPECT_EQ(record.Note, "the updater was still running when the configurator stopped waiting");
    // A program that did not start cannot have updated anything, so this failure is certain and
    // the verdict is not UNKNOWN.
    record = Run_Record(serial, "", "t", false, false, -1, 0.0);
    EXPECT_EQ(record.Verdict, "FAILED");
    // A record without a verdict is not serupdate's word on the run: the row says it is unknown,
    // and is kept in the history like every other.
    for (const QByteArray& json : {QByteArray(R"({"port":"/dev/ttyUSB0","status":[]})"), QByteArray(R"({"verdict":""})")}) {
        SCOPED_TRACE(json.toStdString());
        record = Run_Record(serial, json, "t", true, true, 0, 1.0);
        EXPECT_EQ(record.Verdict, "UNKNOWN");
        EXPECT_EQ(record.Note, "the updater ended without a result record; exit status 0");
    }

    // An Ethernet run with a firmware file and no image. The record keeps the file's name without
    // its folder.
    const Planned_Run ethernet{"update", "ethernet", "192.168.2.205", "FW NO PW NO", 2, folder.filePath("bank_K.bin"), {}};
    record = Run_Record(ethernet, "", "t", true, true, 0, 1.0);
    // Even a clean exit leaves this verdict open, since the link brings back no result.
    EXPECT_EQ(record.Verdict, "UNKNOWN");
    EXPECT_EQ(record.Firmware_File, "bank_K.bin");
    EXPECT_EQ(record.Note, "netupdate tells no result; exit status 0");
}

// serupdate's words for a refused file and for lines that never ran or were cut short are read as
// they stand, older records' words as well.
TEST(UpdateHistory, StatusWordsOfRefusedAndUnfinishedPhasesReadAsTheyStand)
{
    const Planned_Run serial{"update", "serial", "/dev/ttyUSB0", "FW FR PW PR", 0, {}, {}};
    // Builds a result around the given words and returns what the record made of them, in the same
    // order. The words are spliced into the JSON as they are, so they must hold no quotes or
    // backslashes.
    const auto record = [&serial](const char* init, const char* firmware, const char* project, const char* verdict) {
        const QByteArray result = QByteArray(R"({"time":"t","port":"/dev/ttyUSB0","status":["INIT : )") + init
                                  + R"(","FIRMWARE : )" + firmware + R"(","PROJECT : )" + project + R"("],"verdict":")"
                                  + verdict + R"("})";
        const History_Record made = Run_Record(serial, result, "t", true, true, 1, 1.0);
        return QStringList{made.Init, made.Firmware, made.Project, made.Verdict};
    };
    // Words that contain blanks must come through whole, with only the label before the colon
    // removed.
    EXPECT_EQ(record("OK", "File Firmware too large", "Not Run", "FAILED"),
              QStringList({"OK", "File Firmware too large", "Not Run", "FAILED"}));
    EXPECT_EQ(record("OK", "Not Used", "File Project empty", "FAILED"),
              QStringList({"OK", "Not Used", "File Project empty", "FAILED"}));
    // INTERRUPTED is passed on as a verdict of its own and not folded into FAILED.
    EXPECT_EQ(record("OK", "Interrupted", "Not Run", "INTERRUPTED"),
              QStringList({"OK", "Interrupted", "Not Run", "INTERRUPTED"}));
    EXPECT_EQ(record("Device Not Found", "Waiting...", "Waiting...", "FAILED"),
              QStringList({"Device Not Found", "Waiting...", "Waiting...", "FAILED"}));
}

TEST(HistoryWindow, ListsNewestFirstWithTheVerdictInColourAndExportsWhatItLists)
{
    QTemporaryDir folder;
    ProgramValues& values = Program_Values();
    values.Project_Dir = folder.path();
    for (const char* verdict : {"OK", "FAILED", "INTERRUPTED"})
        ASSERT_TRUE(Append_History(folder.filePath(History_File_Name), Sample(verdict), nullptr));

    History_Dialog window;
    window.show();
    // The model's pointer is kept and used again after the window is hidden and shown, so the
    // window has to refill this model and not put another in its place.
    const QAbstractItemModel* table = window.Table->model();
    ASSERT_EQ(table->rowCount(), 3);
    // Column 3 holds the verdict. The rows were appended as OK, FAILED, INTERRUPTED, so the newest
    // is row 0 and the oldest row 2.
    EXPECT_EQ(table->index(0, 3).data().toString(), "INTERRUPTED");
    EXPECT_EQ(table->index(2, 3).data().toString(), "OK");
    EXPECT_EQ(table->index(2, 3).data(Qt::ForegroundRole).value<QColor>(), QColor(0, 128, 0));
    EXPECT_EQ(table->index(1, 3).data(Qt::ForegroundRole).value<QColor>(), QColor(200, 0, 0));

    QString error;
    ASSERT_TRUE(window.Export_Csv(folder.filePath("export.csv"), &error)) << error.toStdString();
    // The reader returns rows in file order, so the first record here is the first line the export
    // wrote after its header.
    const QList<History_Record> exported = Read_History(folder.filePath("export.csv"));
    ASSERT_EQ(exported.size(), 3);
    EXPECT_EQ(exported.first().Verdict, "INTERRUPTED") << "as listed, newest first";
    EXPECT_FALSE(window.Export_Csv(folder.filePath("missing/export.csv"), &error));

    // The window looks up the folder anew each time it is shown; without hiding it first, the
    // second show would do nothing. Clearing the path also keeps it from outliving the temporary
    // folder.
    values.Project_Dir.clear();
    window.hide();
    window.show();
    EXPECT_EQ(table->rowCount(), 0) << "no active configuration, no history";
}

}  // namespace
