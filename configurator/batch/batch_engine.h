#pragma once

#include "batch/port_run.h"
#include "update_dialogs/recorded_run.h"
#include "update_dialogs/update_command.h"

#include <QObject>
#include <QStringList>
#include <QTemporaryDir>

#include <map>
#include <memory>

// What every run of a batch does: the updater and the command line the serial update dialog
// gives it, but for the port.
struct Batch_Settings {
    QString Updater;     // serupdate's path
    QString Master_Dir;  // the firmware folder
    QString Image_Path;  // the configuration image written
    int Hardware_Type = 0;
    Operations Ticked{};
    // Where each run's row goes; the configuration that was active when the batch began keeps its
    // rows, whichever is active when a run ends. Empty: runs are not recorded.
    QString History_Path{};
};

// Runs serupdate on many ports at once, each without a window and on its own: its progress lines
// are read as they come, its result record goes into the active configuration's history as its
// own row when it ends, and nothing one run does touches another. Everything happens on the
// thread of the event loop; no call waits for an updater but Stop_All.
class Batch_Engine : public QObject {
    Q_OBJECT
public:
    explicit Batch_Engine(QObject* parent = nullptr);
    // Stops the runs still going, as Stop_All does.
    ~Batch_Engine() override;

    // The device paths of the ports listed now. `watching` is false for the first look, whose
    // ports plug and go leaves alone; a port seen coming after it is fresh.
    void Ports_Listed(const QStringList& devicePaths, bool watching);
    // Every port known, listed or not, in the order first seen.
    QStringList Ports() const { return Order; }
    // Null for a port never listed.
    const Port_Run* Run_At(const QString& devicePath) const;

    // Starts the updater on `devicePath`; false, with nothing started, when the port is not listed
    // or a run goes on there, or when the command line cannot carry a path (said in a message box).
    bool Start(const QString& devicePath, const Batch_Settings& plan);
    // Plug and go: starts every fresh port; returns those started.
    QStringList Start_Plugged(const Batch_Settings& plan);
    int Running_Count() const;
    // Asks every updater to stop, as a closed window does (each records "INTERRUPTED"), and waits
    // until all have ended and are recorded; one that does not end within seconds is killed.
    void Stop_All();

signals:
    // Something shown of the port changed: its presence, its run's progress or its end.
    void Port_Changed(const QString& devicePath);
    // A run ended and its row is in the history.
    void Run_Ended(const QString& devicePath, const History_Record& record);

private:
    struct Slot;
    Slot* Slot_Of(const QString& devicePath) const;
    void Read_Lines(const QString& devicePath);
    void Finish(const QString& devicePath, bool startedOk, int exitStatus);

    std::map<QString, std::unique_ptr<Slot>> Slots;
    QStringList Order;
    QTemporaryDir Results;  // one result record a run, removed when read
    int Run_Count = 0;
};
