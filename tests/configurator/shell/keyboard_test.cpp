// Everything the configurator does can be done without a mouse: Tab reaches every control that is
// shown and enabled in every window, and a whole update and a change of language are done with Tab,
// Space, Enter, the arrow keys and Escape alone, with the real serupdate on the simulated device.
#include "drawn_caption.h"
#include "batch/batch_dialog.h"
#include "common/program_values.h"
#include "localisation/language.h"
#include "configurator_driver.h"
#include "device_config/par_gen_file.h"
#include "files/settings_file.h"
#include "opened_links.h"
#include "options/maker_web_server.h"
#include "options/language_slot.h"
#include "history/update_history.h"
#include "shipped_languages.h"
#include "update_dialogs/echo_client.h"
#include "sim_device.h"
#include "widgets/lb_button.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeySequence>
#include <QMap>
#include <QTableView>
#include <QTableWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QString Described(const QWidget* widget)
{
    QString text = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->accessibleName().isEmpty())
        text += QStringLiteral(" \"%1\"").arg(widget->accessibleName());
    const QPoint at = widget->mapTo(widget->window(), QPoint(0, 0));
    return text + QStringLiteral(" at %1,%2").arg(at.x()).arg(at.y());
}

// The widget that takes the focus for `widget`.
QWidget* Focus_Taker(QWidget* widget)
{
    while (widget->focusProxy())
        widget = widget->focusProxy();
    return widget;
}

// The controls of `window` that Tab must reach as the window stands: shown, enabled, taking the
// focus by Tab.
QSet<QWidget*> Tab_Stops(QWidget* window)
{
    QSet<QWidget*> stops;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (widget->window() == window && widget->isVisible() && widget->isEnabled()
            && (widget->focusPolicy() & Qt::TabFocus))
            stops.insert(Focus_Taker(widget));
    }
    return stops;
}

// Waits until `window` is the active window and stays so once pending events are done: a window
// shown again may first get the deactivation of its earlier showing.
bool Activate(QWidget* window)
{
    return QTest::qWaitFor(
        [window] {
            if (QApplication::activeWindow() != window)
                window->activateWindow();
            QCoreApplication::processEvents();
            return QApplication::activeWindow() == window;
        },
        10000);
}

// The widgets that Tab gives the focus to in `window`, once round: until the first comes again.
QSet<QWidget*> Tab_Round(QWidget* window)
{
    QSet<QWidget*> reached;
    QWidget* first = nullptr;
    for (int press = 0; press < 100; ++press) {
        QWidget* at = QApplication::focusWidget();
        QTest::keyClick(at && at->window() == window ? at : window, Qt::Key_Tab);
        QWidget* focused = QApplication::focusWidget();
        if (!focused || focused == first)
            break;
        if (!first)
            first = focused;
        reached.insert(focused);
    }
    return reached;
}

// The controls of `window`, in the state it is in, that Tab never reaches.
QStringList Unreached(QWidget* window)
{
    if (!Activate(window))
        return {QStringLiteral("the window never became active")};
    const QSet<QWidget*> reached = Tab_Round(window);
    QStringList unreached;
    for (QWidget* stop : Tab_Stops(window)) {
        if (!reached.contains(stop))
            unreached.append(Described(stop));
    }
    return unreached;
}

// Presses Tab in the active window until `target` has the focus; false when Tab never brings it.
bool Tab_To(QWidget* target)
{
    if (QApplication::activeWindow() != target->window() && !Activate(target->window()))
        return false;
    for (int press = 0; press < 60 && QApplication::focusWidget() != target; ++press) {
        QWidget* at = QApplication::focusWidget();
        QTest::keyClick(at ? at : target->window(), Qt::Key_Tab);
    }
    return QApplication::focusWidget() == target;
}

// Tabs to `target` and presses `key` there.
void Press(QWidget* target, Qt::Key key = Qt::Key_Space)
{
    ASSERT_TRUE(Tab_To(target)) << Described(target).toStdString() << " is not reached by Tab";
    QTest::keyClick(target, key);
}

// Tabs to `list` and moves through it with the arrow keys until it shows `text`.
void Choose(QComboBox* list, const QString& text, bool byData = false)
{
    ASSERT_TRUE(Tab_To(list)) << Described(list).toStdString() << " is not reached by Tab";
    QTest::keyClick(list, Qt::Key_Home);
    for (int press = 0; press < list->count(); ++press) {
        if ((byData ? list->currentData().toString() : list->currentText()) == text)
            return;
        QTest::keyClick(list, Qt::Key_Down);
    }
    FAIL() << text.toStdString() << " is not in the list";
}

// Answers every echo at once, so that the Ethernet dialog's second step opens.
class Answering_Echo : public Echo_Client {
public:
    int Echo(const QString&, const QByteArray& data, std::chrono::milliseconds) override { return int(data.size()); }
};

class Keyboard : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(workspace.isValid());
        ASSERT_TRUE(Copy_Shipped_Languages(workspace.path()));
        ASSERT_TRUE(QFile::copy(qEnvironmentVariable("BIN_DIR") + "/serupdate", workspace.filePath("serupdate")));
        qputenv("SERUPDATE_EXIT_WHEN_DONE", "1");
        qputenv("EXTRA_SERIAL_PORTS", QString::fromStdString(device.Port()).toLocal8Bit());
        session = std::make_unique<Configurator_Session>(workspace.path());
    }
    void TearDown() override
    {
        session.reset();
        qunsetenv("SERUPDATE_EXIT_WHEN_DONE");
        qunsetenv("EXTRA_SERIAL_PORTS");
    }

    SimDevice device{{"--no-pace", "--delay", "0"}};
    QTemporaryDir workspace;
    std::unique_ptr<Configurator_Session> session;
};

TEST_F(Keyboard, TabReachesEveryEnabledControlOfEveryWindow)
{
    ConfiguratorWindows& windows = session->Windows();
    session->Create_Configuration("Plant1", "RP-ETH", "9600", "ODD");
    // A table with rows keeps Tab inside it unless told otherwise.
    History_Record record;
    record.Time = "2026-12-01T10:00:00+01:00";
    record.Kind = "update";
    record.Link = "serial";
    record.Verdict = "OK";
    ASSERT_TRUE(Append_History(workspace.filePath("PROJECTS/Plant1/history.csv"), record, nullptr));
    Options_Dialog& options = windows.FSoftOptions;
    Serial_Update_Dialog& serial = windows.FBootSer;
    Ethernet_Update_Dialog& ethernet = windows.FBootTCP;
    // Each window as it opens, then in each state that shows other controls.
    const std::function<void()> opened = [] {};
    const QList<QPair<QWidget*, QList<std::function<void()>>>> windowStates = {
        {&windows.FVeldrinoFirmWare, {opened}},
        {&windows.FNew_Project, {opened}},
        {&windows.FOpenConf, {opened}},
        {&windows.FAbout, {opened}},
        {&options,
         {opened,
          [&] {
              options.PC_Options->setCurrentWidget(options.TS_Con_Options);
              options.CB_En_Con->setChecked(true);
              options.CB_Update->setChecked(true);
          }}},
        {&windows.FParGen, {opened}},
        {&ethernet,
         {opened,
          [&] {
              ethernet.Set_Echo_Client(std::make_unique<Answering_Echo>());
              for (QLineEdit* part : {ethernet.E_IP1, ethernet.E_IP2, ethernet.E_IP3, ethernet.E_IP4})
                  part->setText(part == ethernet.E_IP1 ? "127" : part == ethernet.E_IP4 ? "1" : "0");
              ethernet.Btn_Ping->click();
              ethernet.Btn_Next->click();
              EXPECT_TRUE(ethernet.Btn_Update->isVisible()) << "the Ethernet dialog's second step";
          }}},
        {&serial,
         {opened,
          [&] {
              serial.Btn_Next->click();
              EXPECT_TRUE(serial.Btn_Update->isVisible()) << "the serial dialog's second step";
          }}},
        {&windows.FDownloadHardware, {opened}},
        {&windows.FHistory,
         {[&] { ASSERT_EQ(windows.FHistory.Table->model()->rowCount(), 1) << "the history's row"; }}},
        {&windows.FBatch,
         {[&] { ASSERT_GE(windows.FBatch.T_Ports->rowCount(), 1) << "the simulated device's port"; }}},
    };
    for (const auto& [window, states] : windowStates) {
        window->show();
        for (int state = 0; state < states.size(); ++state) {
            states[state]();
            const QStringList unreached = Unreached(window);
            EXPECT_TRUE(unreached.isEmpty()) << window->metaObject()->className() << " \""
                                             << window->windowTitle().toStdString() << "\", state " << state << ":\n  "
                                             << unreached.join("\n  ").toStdString();
        }
        if (window != &windows.FVeldrinoFirmWare)
            window->hide();
    }
}

// The captioned controls of `window` as it stands: shown buttons and boxes, and labels that name a
// control.
QList<QWidget*> Captioned(QWidget* window)
{
    QList<QWidget*> captioned;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (widget->window() != window || !widget->isVisible())
            continue;
        const auto* button = qobject_cast<QAbstractButton*>(widget);
        const auto* label = qobject_cast<QLabel*>(widget);
        if ((button && !button->text().isEmpty()) || (label && label->buddy()))
            captioned.append(widget);
    }
    return captioned;
}

QString Caption_Of(const QWidget* widget)
{
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    return static_cast<const QLabel*>(widget)->text();
}

// Every button, box and naming label of every window has a mnemonic of its own there, in every
// language, and Alt with its letter goes to it.
TEST_F(Keyboard, EveryCaptionedControlHasAMnemonicOfItsOwn)
{
    ConfiguratorWindows& windows = session->Windows();
    session->Create_Configuration("Plant1", "RP-M", "9600", "ODD");
    Serial_Update_Dialog& serial = windows.FBootSer;
    for (const char* language : {"English", "Deutsch", "Italiano"}) {
        SCOPED_TRACE(language);
        ProgramValues& values = Program_Values();
        values.Language_Name = language;
        Load_Language(values);
        session->Main().Change_Language();
        EXPECT_EQ(session->Main().L_Name_Conf->text(), Text(11)) << "a live switch changes every visible text";
        for (QWidget* window : windows.All()) {
            window->show();
            if (window == &serial)
                serial.Btn_Next->click();
            ASSERT_TRUE(QTest::qWaitFor([window] { return window->testAttribute(Qt::WA_KeyboardFocusChange); }, 5000))
                << "the focus is drawn from the first showing on";
            QCoreApplication::processEvents();
            QMap<QKeySequence, QString> keys;
            for (QWidget* control : Captioned(window)) {
                const QKeySequence key = QKeySequence::mnemonic(Caption_Of(control));
                const QString described = Described(control) + " \"" + Caption_Of(control) + "\"";
                EXPECT_FALSE(key.isEmpty()) << window->metaObject()->className() << ": " << described.toStdString();
                if (key.isEmpty())
                    continue;
                EXPECT_FALSE(keys.contains(key)) << window->metaObject()->className() << ": " << described.toStdString()
                                                 << " and " << keys.value(key).toStdString();
                keys.insert(key, described);
            }
            if (window != &windows.FVeldrinoFirmWare)
                window->hide();
        }
    }
    // Alt and a box's letter ticks it; Alt and a label's letter goes to the list it names.
    serial.show();
    serial.Btn_Next->click();
    ASSERT_TRUE(Activate(&serial));
    QCoreApplication::processEvents();
    const bool ticked = serial.CB_Conf->isChecked();
    const QKeySequence conf = QKeySequence::mnemonic(serial.CB_Conf->text());
    QTest::keySequence(&serial, conf);
    // The box is pressed as by a click, which lasts a moment.
    EXPECT_TRUE(QTest::qWaitFor([&] { return serial.CB_Conf->isChecked() != ticked; }, 5000));
    EXPECT_EQ(serial.CB_Read_Conf->isChecked(), serial.CB_Conf->isChecked());
    serial.hide();
}

// Enter presses the dialog's default button wherever the focus is: OK in Set Communication, Next and
// then the update in the serial dialog.
TEST_F(Keyboard, EnterPressesTheDefaultButton)
{
    ConfiguratorWindows& windows = session->Windows();
    session->driver.Then(&windows.FNew_Project, [&] {
        windows.FNew_Project.E_New_Proj->setText("Plant1");
        windows.FNew_Project.Btn_OK->click();
    });
    Press(session->Main().Btn_New);
    session->driver.Then(&windows.FParGen, [&] {
        Choose(windows.FParGen.CB_HardType, "RP-M");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    Press(session->Main().Btn_Prm_Gen);
    ASSERT_TRUE(session->driver.Done());
    EXPECT_EQ(windows.FParGen.result(), QDialog::Accepted) << "Enter pressed OK";
    // On a button with the focus, Enter presses that button.
    session->driver.Then(&windows.FParGen, [&] {
        ASSERT_TRUE(Tab_To(windows.FParGen.Btn_Cancel));
        QTest::keyClick(windows.FParGen.Btn_Cancel, Qt::Key_Return);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !windows.FParGen.isVisible(); }, 5000));
    });
    Press(session->Main().Btn_Prm_Gen);
    ASSERT_TRUE(session->driver.Done());
    EXPECT_EQ(windows.FParGen.result(), QDialog::Rejected) << "Enter pressed Cancel";

    session->driver.Then(&windows.FBootSer, [&] {
        Serial_Update_Dialog& dialog = windows.FBootSer;
        Choose(dialog.CB_Com, QString::fromStdString(device.Port()), true);
        QTest::keyClick(dialog.CB_Com, Qt::Key_Return);
        EXPECT_TRUE(dialog.Btn_Update->isVisible()) << "Enter pressed Next";
        EXPECT_TRUE(dialog.Btn_Update->isDefault());
        dialog.reject();
    });
    Press(session->Main().Btn_CreateBin);
    ASSERT_TRUE(session->driver.Done());
}

// In the batch window Tab leaves the ports for the buttons: a port ticked with Space and the batch
// started with keys alone.
TEST_F(Keyboard, BatchPortsAreTickedAndStartedWithKeysAlone)
{
    ConfiguratorWindows& windows = session->Windows();
    session->Create_Configuration("Plant1", "RP-M", "9600", "ODD");
    Press(session->Main().Btn_Batch);
    Batch_Dialog& batch = windows.FBatch;
    ASSERT_TRUE(batch.isVisible());
    Press(batch.CB_Firmware);
    ASSERT_TRUE(Tab_To(batch.T_Ports));
    const QString port = QString::fromStdString(device.Port());
    int row = -1;
    for (int each = 0; each < batch.T_Ports->rowCount(); ++each)
        if (batch.T_Ports->item(each, Batch_Dialog::Col_Port)->data(Qt::UserRole).toString() == port)
            row = each;
    ASSERT_GE(row, 0);
    QTest::keyClick(batch.T_Ports, Qt::Key_Home);
    for (int press = 0; press < row; ++press)
        QTest::keyClick(batch.T_Ports, Qt::Key_Down);
    QTest::keyClick(batch.T_Ports, Qt::Key_Space);
    ASSERT_EQ(batch.T_Ports->item(row, Batch_Dialog::Col_Port)->checkState(), Qt::Checked);
    Press(batch.Btn_Start);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !batch.Engine->Run_At(port)->Verdict().isEmpty(); }, 60000));
    EXPECT_EQ(batch.Engine->Run_At(port)->Verdict(), "OK");
    Press(batch.Btn_Close);
    EXPECT_FALSE(batch.isVisible());
}

// Whether `widget` looks different with the focus than without it.
bool Shows_Its_Focus(QWidget* widget)
{
    if (!Tab_To(widget))
        return false;
    const QImage focused = widget->grab().toImage();
    QTest::keyClick(widget, Qt::Key_Tab);
    return QApplication::focusWidget() != widget && widget->grab().toImage() != focused;
}

// The maker's link in the main window opens with Enter or Space; it and the language slots show
// where the focus is.
TEST_F(Keyboard, MakersLinkOpensFromTheKeyboardAndFocusIsSeen)
{
    Configurator_Window& main = session->Main();
    Opened_Links opened;
    Press(main.L_Tavrin, Qt::Key_Return);
    Press(main.L_Tavrin, Qt::Key_Space);
    EXPECT_EQ(opened.Links, QList<QUrl>(2, QUrl(Maker_Home_Page())));
    EXPECT_TRUE(Shows_Its_Focus(main.L_Tavrin));

    Options_Dialog& options = session->Windows().FSoftOptions;
    options.show();
    EXPECT_TRUE(Shows_Its_Focus(options.Btn_L[0]));
    EXPECT_TRUE(opened.Links.size() == 2) << "Tab alone opens nothing";
    options.hide();
}

// A configuration made, set and written into the device, and the language changed, with keys alone.
TEST_F(Keyboard, MainWorkflowAndLanguageChoiceAreDoneWithKeysAlone)
{
    ConfiguratorWindows& windows = session->Windows();
    Configurator_Window& main = windows.FVeldrinoFirmWare;
    const QString port = QString::fromStdString(device.Port());

    session->driver.Then(&windows.FNew_Project, [&] {
        ASSERT_TRUE(Activate(&windows.FNew_Project));
        QTest::keyClicks(windows.FNew_Project.E_New_Proj, "Plant1");
        Press(windows.FNew_Project.Btn_OK);
    });
    Press(main.Btn_New);

    session->driver.Then(&windows.FParGen, [&] {
        Parameters_Dialog& dialog = windows.FParGen;
        Choose(dialog.CB_HardType, "RP-M");
        Choose(dialog.CB_MBus_Baud, "9600");
        Choose(dialog.CB_MBus_Parity, "ODD");
        Press(dialog.Btn_OK);
    });
    Press(main.Btn_Prm_Gen);
    ASSERT_TRUE(session->driver.Done());
    EXPECT_EQ(session->ParGen(ParGenElement::MBus_Parity), "2");

    session->driver.Then(&windows.FBootSer, [&] {
        Serial_Update_Dialog& dialog = windows.FBootSer;
        Choose(dialog.CB_Com, port, true);
        Press(dialog.Btn_Next);
        // All four boxes come ticked; this workspace has no firmware, so only the configuration goes.
        // Each read-back box follows its write box.
        Press(dialog.CB_Firmware);
        EXPECT_EQ((QList<bool>{dialog.CB_Firmware->isChecked(), dialog.CB_Read_Firm->isChecked(),
                               dialog.CB_Conf->isChecked(), dialog.CB_Read_Conf->isChecked()}),
                  (QList<bool>{false, false, true, true}));
        Press(dialog.Btn_Update);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    Press(main.Btn_CreateBin);
    ASSERT_TRUE(session->driver.Done());
    EXPECT_FALSE(windows.FBootSer.isVisible()) << "Escape closes the dialog";
    const QList<History_Record> history = Read_History(workspace.filePath("PROJECTS/Plant1/history.csv"));
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(history[0].Verdict, "OK");
    EXPECT_EQ(history[0].Operations, "NO NO PW PR");

    session->driver.Then(&windows.FSoftOptions, [&] {
        Options_Dialog& dialog = windows.FSoftOptions;
        ASSERT_EQ(dialog.L_L[0]->text(), "Deutsch");
        Press(dialog.Btn_L[0], Qt::Key_Return);
        EXPECT_TRUE(dialog.isVisible()) << "Enter chose the language and pressed no other button";
        EXPECT_EQ(Drawn_Caption(dialog.Btn_OK->text()), "OK");
        EXPECT_EQ(dialog.windowTitle(), "Software-Optionen");
        Press(dialog.Btn_OK);
    });
    Press(main.Btn_Opz);
    ASSERT_TRUE(session->driver.Done());
    EXPECT_EQ(session->shown, (QStringList{Update_Ok_Next, "Do you want to change the Language from English to Deutsch?"}));
    EXPECT_EQ(Program_Values().Language_Name, "Deutsch");
    EXPECT_EQ(Read_Settings(workspace.filePath(Settings_File_Name)).Language_Name, "Deutsch");
    EXPECT_EQ(Drawn_Caption(main.Btn_New->text()), Text(15));
}

}  // namespace
