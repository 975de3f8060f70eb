// The batch window as a technician uses it, on USB adapters that umockdev simulates (the test runs
// under umockdev-wrapper, and so do the updaters it starts), each with a simulated device at wire
// speed at the end of its cable, updated by the real serupdate.
#include "batch/batch_texts.h"
#include "batch/batch_writes.h"
#include "batch/batch_dialog.h"
#include "common/program_values.h"
#include "localisation/language.h"
#include "shipped_languages.h"
#include "update_dialogs/recorded_run.h"
#include "configurator_driver.h"
#include "history/history_model.h"
#include "history/update_history.h"
#include "sim_device.h"
#include "usb_bed.h"
#include "widgets/lb_button.h"

#include <QCheckBox>
#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

constexpr uint32_t Configuration_Area = 0x24000;
constexpr int Bound_Ms = 120000;

// Three adapters, each with its own device behind it.
const Usb_Adapter Adapters[] = {{"1-2", "ttyUSB0", "SER00001"}, {"1-3", "ttyUSB1", "SER00002"}, {"1-4", "ttyUSB2", "SER00003"}};

struct Batch_Window : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(Usb_Bed::Preloaded()) << "the test program runs under umockdev-wrapper";
        ASSERT_TRUE(workspace.isValid());
        ASSERT_TRUE(QFile::copy(qEnvironmentVariable("BIN_DIR") + "/serupdate", workspace.filePath("serupdate")));
        ASSERT_TRUE(Copy_Shipped_Languages(workspace.path()));
        qunsetenv("EXTRA_SERIAL_PORTS");
        bed = std::make_unique<Usb_Bed>();
        session = std::make_unique<Configurator_Session>(workspace.path());
        session->Create_Configuration("Plant1", "RP-M", "9600", "ODD");
    }
    void TearDown() override
    {
        session.reset();
        for (const auto& [tty, device] : devices)
            bed->Pull(Adapter(tty));
        devices.clear();
    }

    static const Usb_Adapter& Adapter(const std::string& tty)
    {
        for (const Usb_Adapter& adapter : Adapters)
            if (adapter.Tty == tty)
                return adapter;
        throw std::runtime_error("no adapter " + tty);
    }
    void Plug(const Usb_Adapter& adapter, std::vector<std::string> options = {})
    {
        auto device = std::make_unique<SimDevice>(std::move(options));
        bed->Plug(adapter, device->Port());
        devices[adapter.Tty] = std::move(device);
    }
    void Pull(const Usb_Adapter& adapter)
    {
        bed->Pull(adapter);
        devices.erase(adapter.Tty);
    }

    Batch_Dialog& Batch() { return session->Windows().FBatch; }
    // Opens the batch from the main window, to write and read back the configuration only: the
    // workspace has no firmware.
    void Open_Batch()
    {
        session->Click(session->Main().Btn_Batch);
        ASSERT_TRUE(Batch().isVisible());
        Batch().CB_Firmware->setChecked(false);
        // serupdate reads back every write: the read-back boxes follow their write box alone.
        EXPECT_FALSE(Batch().CB_Read_Firm->isChecked());
        EXPECT_FALSE(Batch().CB_Read_Conf->isEnabled());
        Batch().CB_Read_Conf->setChecked(false);
    }
    // The batch row of a device path, -1 while it has none.
    int Row(const QString& path)
    {
        for (int row = 0; row < Batch().T_Ports->rowCount(); ++row)
            if (Batch().T_Ports->item(row, Batch_Dialog::Col_Port)->data(Qt::UserRole).toString() == path)
                return row;
        return -1;
    }
    QString Cell(const QString& path, int column)
    {
        const int row = Row(path);
        return row < 0 ? QString() : Batch().T_Ports->item(row, column)->text();
    }
    void Tick(const QString& path)
    {
        ASSERT_GE(Row(path), 0) << path.toStdString();
        Batch().T_Ports->item(Row(path), Batch_Dialog::Col_Port)->setCheckState(Qt::Checked);
    }
    QList<History_Record> History()
    {
        return Read_History(workspace.filePath("PROJECTS/Plant1/" + QString(History_File_Name)));
    }
    // The history's rows of a port, as "adapter verdict".
    QStringList Rows_Of(const QString& path)
    {
        QStringList rows;
        for (const History_Record& record : History())
            if (record.Port == path)
                rows.append(record.Adapter_Serial + " " + record.Verdict);
        return rows;
    }
    bool Ended(std::initializer_list<const char*> paths)
    {
        for (const char* path : paths)
            if (Cell(path, Batch_Dialog::Col_Result).isEmpty())
                return false;
        return true;
    }

    QTemporaryDir workspace;
    std::unique_ptr<Usb_Bed> bed;
    std::unique_ptr<Configurator_Session> session;
    std::map<std::string, std::unique_ptr<SimDevice>> devices;
};

TEST_F(Batch_Window, ThreeAdaptersUpdatedAtOnceEachRecordedWithItsAdapter)
{
    for (const Usb_Adapter& adapter : Adapters)
        Plug(adapter, {"--id", std::to_string(50 + (&adapter - Adapters))});
    Open_Batch();
    EXPECT_FALSE(Batch().isModal()) << "the main window stays in use";
    EXPECT_EQ(Cell("/dev/ttyUSB1", Batch_Dialog::Col_Adapter), "FT232R USB UART, FTDI (SER00002)");
    for (const Usb_Adapter& adapter : Adapters)
        Tick(QString::fromStdString("/dev/" + adapter.Tty));
    Batch().Btn_Start->click();
    EXPECT_EQ(Batch().Engine->Running_Count(), 3) << "all at once";
    ASSERT_TRUE(QTest::qWaitFor([&] { return Ended({"/dev/ttyUSB0", "/dev/ttyUSB1", "/dev/ttyUSB2"}); }, Bound_Ms));
    // Each row shows the last transfer that serupdate's progress lines told: the read-back, whole.
    for (const Usb_Adapter& adapter : Adapters) {
        const QString path = QString::fromStdString("/dev/" + adapter.Tty);
        EXPECT_EQ(Cell(path, Batch_Dialog::Col_Phase), "Configuration, Read");
        EXPECT_EQ(Batch().T_Ports->item(Row(path), Batch_Dialog::Col_Progress)->data(Qt::UserRole), QVariant(100));
    }

    for (int i = 0; i < 3; ++i) {
        const QString path = QString::fromStdString("/dev/" + Adapters[i].Tty);
        EXPECT_EQ(Cell(path, Batch_Dialog::Col_Result), "OK") << i;
        EXPECT_EQ(Cell(path, Batch_Dialog::Col_Device), QString::number(50 + i)) << i;
        EXPECT_EQ(Cell(path, Batch_Dialog::Col_Project), "OK") << i;
        EXPECT_EQ(Rows_Of(path), QStringList{QString::fromStdString(Adapters[i].Serial) + " OK"}) << i;
        EXPECT_EQ(devices[Adapters[i].Tty]->Read("program", Configuration_Area, 2), (std::vector<uint8_t>{0x05, 0x02}))
            << "9600 bit/s, odd parity in device " << i;
    }
    EXPECT_EQ(History().size(), 3);
    EXPECT_EQ(History()[0].Operations, "NO NO PW PR");
    // Each ended row is shaded in its verdict's colour, as the history shows it.
    for (const Usb_Adapter& adapter : Adapters) {
        const int row = Row(QString::fromStdString("/dev/" + adapter.Tty));
        EXPECT_EQ(Batch().T_Ports->item(row, Batch_Dialog::Col_Adapter)->background().color().rgb(), Verdict_Colour("OK").rgb());
        EXPECT_EQ(Batch().T_Ports->item(row, Batch_Dialog::Col_Result)->foreground().color(), Verdict_Colour("OK"));
    }
    EXPECT_TRUE(session->shown.isEmpty()) << session->shown.join("; ").toStdString();
}

TEST_F(Batch_Window, AnAdapterPulledInTheMiddleFailsOnlyItsRow)
{
    for (const Usb_Adapter& adapter : Adapters)
        Plug(adapter);
    Open_Batch();
    for (const Usb_Adapter& adapter : Adapters)
        Tick(QString::fromStdString("/dev/" + adapter.Tty));
    Batch().Btn_Start->click();
    // The middle one goes once its updater talks to its device.
    ASSERT_TRUE(QTest::qWaitFor([&] { return devices["ttyUSB1"]->Counted().Requests > 0; }, Bound_Ms));
    Pull(Adapters[1]);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Ended({"/dev/ttyUSB0", "/dev/ttyUSB1", "/dev/ttyUSB2"}); }, Bound_Ms));
    EXPECT_EQ(Cell("/dev/ttyUSB0", Batch_Dialog::Col_Result), "OK");
    EXPECT_EQ(Cell("/dev/ttyUSB1", Batch_Dialog::Col_Result), "FAILED");
    EXPECT_EQ(Cell("/dev/ttyUSB2", Batch_Dialog::Col_Result), "OK");
    EXPECT_EQ(Rows_Of("/dev/ttyUSB1"), QStringList{"SER00002 FAILED"}) << "the serial number it had as the run began";
    EXPECT_EQ(History().size(), 3);
    // The pulled port's row stays, with its last run, and cannot be ticked until it is back.
    const int row = Row("/dev/ttyUSB1");
    ASSERT_GE(row, 0);
    // Its result says why, and what to do, where the cell has no room for it.
    EXPECT_EQ(Batch().T_Ports->item(row, Batch_Dialog::Col_Result)->toolTip(),
              "The port vanished (adapter pulled?). Plug it back and run the update again.");
    EXPECT_TRUE(Batch().T_Ports->item(Row("/dev/ttyUSB0"), Batch_Dialog::Col_Result)->toolTip().isEmpty());
    EXPECT_FALSE(Batch().T_Ports->item(row, Batch_Dialog::Col_Port)->flags() & Qt::ItemIsUserCheckable);
}

TEST_F(Batch_Window, PlugAndGoStartsOnThePlugAndNeverTwiceWithoutAPull)
{
    Open_Batch();
    Batch().CB_Plug_And_Go->setChecked(true);
    Plug(Adapters[0]);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Cell("/dev/ttyUSB0", Batch_Dialog::Col_Result) == "OK"; }, Bound_Ms));
    // Another adapter comes: it starts; the first one's device has been done and stays so.
    Plug(Adapters[1]);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Cell("/dev/ttyUSB1", Batch_Dialog::Col_Result) == "OK"; }, Bound_Ms));
    EXPECT_EQ(Rows_Of("/dev/ttyUSB0"), QStringList{"SER00001 OK"});
    EXPECT_EQ(devices["ttyUSB0"]->Counted().Requests, devices["ttyUSB1"]->Counted().Requests)
        << "the first device was not talked to again";
    // Pulled and another device plugged in at the same place: it starts again.
    Pull(Adapters[0]);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Batch().Engine->Run_At("/dev/ttyUSB0")->Present(); }, Bound_Ms));
    Plug(Adapters[0], {"--id", "99"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return Cell("/dev/ttyUSB0", Batch_Dialog::Col_Device) == "99"
                                             && Cell("/dev/ttyUSB0", Batch_Dialog::Col_Result) == "OK"; }, Bound_Ms));
    EXPECT_EQ(Rows_Of("/dev/ttyUSB0"), (QStringList{"SER00001 OK", "SER00001 OK"}));
    EXPECT_EQ(History().size(), 3);
    EXPECT_TRUE(session->shown.isEmpty()) << session->shown.join("; ").toStdString();
}

TEST_F(Batch_Window, ClosingWhileRunsGoOnAsksThenStopsThemAsInterrupted)
{
    // Slow devices: the runs are still going when the window closes.
    Plug(Adapters[0], {"--delay", "300"});
    Plug(Adapters[1], {"--delay", "300"});
    Open_Batch();
    Tick("/dev/ttyUSB0");
    Tick("/dev/ttyUSB1");
    Batch().Btn_Start->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return devices["ttyUSB0"]->Counted().Requests > 0
                                             && devices["ttyUSB1"]->Counted().Requests > 0; }, Bound_Ms));
    Batch().Btn_Close->click();
    EXPECT_FALSE(Batch().isVisible());
    EXPECT_EQ(session->kinds, QList<MessageKind>{MessageKind::Confirmation});
    EXPECT_EQ(Batch().Engine->Running_Count(), 0);
    EXPECT_EQ(Rows_Of("/dev/ttyUSB0"), QStringList{"SER00001 INTERRUPTED"});
    EXPECT_EQ(Rows_Of("/dev/ttyUSB1"), QStringList{"SER00002 INTERRUPTED"});
}

// Closing the main window while the batch runs asks the batch's question, and the runs end recorded.
TEST_F(Batch_Window, ClosingTheMainWindowWhileRunsGoOnAsksToo)
{
    Plug(Adapters[0], {"--delay", "300"});
    Open_Batch();
    Tick("/dev/ttyUSB0");
    Batch().Btn_Start->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return devices["ttyUSB0"]->Counted().Requests > 0; }, Bound_Ms));
    session->Main().close();
    EXPECT_FALSE(session->Main().isVisible());
    EXPECT_FALSE(Batch().isVisible());
    ASSERT_EQ(session->shown.size(), 1);
    const QStringList question = session->shown[0].split('\n');
    ASSERT_EQ(question.size(), 2) << session->shown[0].toStdString();
    EXPECT_EQ(question[0], "Updates are still running. Stop them? Each one stopped is recorded as interrupted; its "
                           "device must be updated again before it is used.");
    EXPECT_TRUE(question[1].startsWith("ttyUSB0: holds ")) << question[1].toStdString();
    EXPECT_EQ(Rows_Of("/dev/ttyUSB0"), QStringList{"SER00001 INTERRUPTED"});
}

// The window names what it writes, a rebuilt image at once; Start is refused while every ticked port
// runs; at the default size every column shows its texts whole, in German too.
TEST_F(Batch_Window, ShowsWhatItWritesAndRefusesStartWhileTheTickedPortsRun)
{
    Plug(Adapters[0], {"--delay", "300"});
    Open_Batch();
    const QString image = workspace.filePath("PROJECTS/Plant1/bin/bank_A.bin");
    const QString sha256 = Sha256_Of(image).left(Shown_Sha256_Digits);
    ASSERT_EQ(sha256.size(), Shown_Sha256_Digits);
    EXPECT_EQ(Batch().L_Writes->text(), "Configuration: Plant1    Firmware: Not Used    Image SHA-256: " + sha256);
    Batch().CB_Firmware->setChecked(true);
    EXPECT_TRUE(Batch().L_Writes->text().contains("Firmware: fw_rpm.sim (File Firmware not found)"))
        << Batch().L_Writes->text().toStdString();
    Batch().CB_Firmware->setChecked(false);

    Tick("/dev/ttyUSB0");
    EXPECT_TRUE(Batch().Btn_Start->isEnabled());
    Batch().Btn_Start->click();
    EXPECT_FALSE(Batch().Btn_Start->isEnabled()) << "the only ticked port runs";
    EXPECT_EQ(Batch().Btn_Start->toolTip(), "The ticked ports are still being updated.");
    // The parameters changed meanwhile: the window shows the new image, the run writes the old one.
    // Update Device writes the images anew before its dialog opens.
    session->Set_Parameters("RP-M", "2400", "EVEN");
    session->driver.Then(&session->Windows().FBootSer, [&] { session->Windows().FBootSer.reject(); });
    session->Click(session->Main().Btn_CreateBin);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Batch().L_Writes->text().endsWith(sha256); }, 10000));
    EXPECT_TRUE(Batch().L_Writes->text().endsWith(Sha256_Of(image).left(Shown_Sha256_Digits)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Ended({"/dev/ttyUSB0"}); }, Bound_Ms));
    EXPECT_EQ(Cell("/dev/ttyUSB0", Batch_Dialog::Col_Result), "OK");
    EXPECT_EQ(devices["ttyUSB0"]->Read("program", Configuration_Area, 2), (std::vector<uint8_t>{0x05, 0x02}));
    EXPECT_TRUE(Batch().Btn_Start->isEnabled());

    ProgramValues& values = Program_Values();
    values.Language_Name = "Deutsch";
    Load_Language(values);
    session->Main().Change_Language();
    EXPECT_EQ(Cell("/dev/ttyUSB0", Batch_Dialog::Col_Firmware), "Nicht verwendet");
    EXPECT_TRUE(Batch().L_Writes->text().startsWith("Konfiguration: Plant1")) << Batch().L_Writes->text().toStdString();
    EXPECT_EQ(Batch().T_Ports->item(Row("/dev/ttyUSB0"), Batch_Dialog::Col_Progress)->data(Qt::AccessibleTextRole),
              QVariant("Fortschritt 100 %"));
    const QSize size = Batch().frameGeometry().size();
    EXPECT_LE(size.width(), 1024);
    EXPECT_LE(size.height(), 768 - 40) << "room for a panel";
    QTableWidget* table = Batch().T_Ports;
    const int row = Row("/dev/ttyUSB0");
    for (int column = 0; column < Batch_Dialog::Column_Count; ++column) {
        if (column == Batch_Dialog::Col_Progress)
            continue;  // a bar, whatever its width
        const QTableWidgetItem* item = table->item(row, column);
        const QFont font = item->data(Qt::FontRole).isValid() ? item->font() : table->font();
        // A cell's text has the focus frame's margin and one pixel at either side.
        const int margin = 2 * (table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1);
        int needed = QFontMetrics(font).horizontalAdvance(item->text()) + margin;
        if (column == Batch_Dialog::Col_Port)
            needed += table->style()->pixelMetric(QStyle::PM_IndicatorWidth) + 4;
        EXPECT_GE(table->columnWidth(column), needed) << "column " << column << " \"" << item->text().toStdString() << "\"";
        EXPECT_GE(table->columnWidth(column), table->horizontalHeader()->sectionSizeHint(column)) << "column " << column;
    }
    EXPECT_LE(table->horizontalHeader()->length(), table->viewport()->width()) << "no column off the window";
    EXPECT_TRUE(session->shown.isEmpty()) << session->shown.join("; ").toStdString();
}

TEST_F(Batch_Window, StartWithNoPortTickedSaysSo)
{
    Plug(Adapters[0]);
    Open_Batch();
    Batch().Btn_Start->click();
    EXPECT_EQ(session->shown, QStringList{"Tick the ports to update."});
    EXPECT_EQ(Batch().Engine->Running_Count(), 0);
    EXPECT_TRUE(History().isEmpty());
}

TEST_F(Batch_Window, AConfigurationOfTheEthernetModelIsRefused)
{
    session->Set_Parameters("RP-ETH", "2400", "EVEN");
    session->Click(session->Main().Btn_Batch);
    EXPECT_FALSE(Batch().isVisible());
    EXPECT_EQ(session->shown, QStringList{"The batch update is for devices of a serial model."});
}

}  // namespace
