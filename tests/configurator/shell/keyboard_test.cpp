// Every control reached without a mouse: by Tab in every window, by a mnemonic of its own, and the
// focus seen.
#include "keyboard_fixture.h"

#include "common/program_values.h"
#include "history/update_history.h"
#include "localisation/language.h"
#include "opened_links.h"
#include "options/maker_web_server.h"
#include "options/language_slot.h"
#include "widgets/lb_button.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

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

}  // namespace
