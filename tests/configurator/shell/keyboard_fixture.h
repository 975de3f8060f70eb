#pragma once

// What the keyboard tests share: the configurator with the real serupdate on the simulated device,
// and the keys a user presses to move through its windows.

#include "configurator_driver.h"
#include "shipped_languages.h"
#include "sim_device.h"
#include "update_dialogs/echo_client.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

inline QString Described(const QWidget* widget)
{
    QString text = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->accessibleName().isEmpty())
        text += QStringLiteral(" \"%1\"").arg(widget->accessibleName());
    const QPoint at = widget->mapTo(widget->window(), QPoint(0, 0));
    return text + QStringLiteral(" at %1,%2").arg(at.x()).arg(at.y());
}

// The widget that takes the focus for `widget`.
inline QWidget* Focus_Taker(QWidget* widget)
{
    while (widget->focusProxy())
        widget = widget->focusProxy();
    return widget;
}

// The controls of `window` that Tab must reach as the window stands: shown, enabled, taking the
// focus by Tab.
inline QSet<QWidget*> Tab_Stops(QWidget* window)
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
inline bool Activate(QWidget* window)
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
inline QSet<QWidget*> Tab_Round(QWidget* window)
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
inline QStringList Unreached(QWidget* window)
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
inline bool Tab_To(QWidget* target)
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
inline void Press(QWidget* target, Qt::Key key = Qt::Key_Space)
{
    ASSERT_TRUE(Tab_To(target)) << Described(target).toStdString() << " is not reached by Tab";
    QTest::keyClick(target, key);
}

// Tabs to `list` and moves through it with the arrow keys until it shows `text`.
inline void Choose(QComboBox* list, const QString& text, bool byData = false)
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
