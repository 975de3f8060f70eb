#pragma once

// Drives the configurator's windows as a user would: modal dialogs are answered by a driver in the
// order they are expected, message boxes by a handler that notes each text and says Yes to every
// confirmation, so that no test waits for a person.

#include "shell/configurator_windows.h"
#include "update_dialogs/update_command.h"
#include "widgets/message_box.h"

#include <QList>
#include <QPair>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

class QComboBox;
class LbButton;

// Acts on each modal dialog when it opens, in the order given; a dialog that opens unexpected is
// noted and cancelled.
class Dialog_Driver {
public:
    Dialog_Driver();
    void Then(QDialog* dialog, std::function<void()> act) { steps.append({dialog, std::move(act)}); }
    QStringList Unexpected;
    bool Done() const { return steps.isEmpty(); }

private:
    void Look();
    QTimer timer;
    QList<QPair<QDialog*, std::function<void()>>> steps;
    bool busy = false;
};

// What the serial update dialog says after an update that ended with "OK", in English.
inline const QString Update_Ok_Next = QStringLiteral(
    "The update ended with OK. For the next device: put it into boot mode on the same port and execute again; "
    "or close this window.");

// Chooses the entry of a list that reads `text`; a failure of the test when there is none.
void Select(QComboBox* list, const QString& text);

// The configurator's windows on the workspace of `exeDir`, its main window shown, and the steps a
// user takes through them.
class Configurator_Session {
public:
    explicit Configurator_Session(const QString& exeDir);
    ~Configurator_Session();

    ConfiguratorWindows& Windows() { return *windows; }
    Configurator_Window& Main() { return windows->FVeldrinoFirmWare; }

    // Clicks a main-window button; the driver answers the dialogs it opens.
    void Click(LbButton* button);
    // New configuration `name`, then its communication parameters set and confirmed.
    void Create_Configuration(const QString& name, const QString& model, const QString& speed, const QString& parity);
    // The active configuration's communication parameters set and confirmed.
    void Set_Parameters(const QString& model, const QString& speed, const QString& parity);
    // Queues the serial update dialog's answers: the port, Next, the operations ticked, execute.
    void Serial_Update(const QString& port, Operations ticked);
    // In the open serial update dialog, its port chosen: Next, the operations ticked, execute, close.
    void Execute_Serial_Update(Operations ticked);
    // Queues the answer to the hardware question of a read-back.
    void Choose_Model_For_Download(int row);
    // An element's text in the active configuration's parameter file.
    QString ParGen(int element);

    Dialog_Driver driver;
    QStringList shown;         // texts of the message boxes, in order
    QList<MessageKind> kinds;  // and their kinds

private:
    std::unique_ptr<ConfiguratorWindows> windows;
};
