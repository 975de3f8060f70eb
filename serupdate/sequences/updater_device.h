#pragma once

#include "engine/transfer_worker.h"
#include "sequences/device_identity.h"

#include <QString>
#include <functional>
#include <memory>

class LinkTrace;

// A plain sleep of the user-interface thread; tests may shorten it.
using Pause_Function = std::function<void(int milliseconds)>;
void Sleep_Milliseconds(int milliseconds);

// The worker that the window talks to, with the two steps that the automatic sequences and the
// service panel share: "Init" and the identity check.
class UpdaterDevice {
public:
    explicit UpdaterDevice(Pause_Function pause = Sleep_Milliseconds);

    // Workers made from now on trace to it, and so does the identity check; null: no trace.
    void Set_Trace(LinkTrace* trace) { Trace = trace; }
    LinkTrace* Tracer() const { return Trace; }

    // Ends the earlier worker (its thread and its port), starts a new one on the port and gives it
    // 1200 ms to open the port. Returns whether the port is open.
    bool Init(const QString& portName);

    // Asks the device for its identifier and waits with `wait` (empty: the pause function) until
    // the read has ended by itself, within its own waits and tries: judged before, a late or
    // once-lost identifier would read as none at all. A busy worker refuses the read, and the
    // identifier it holds is given then, so that "Reset" still reaches a stuck worker.
    Identity_Reading Read_Identity(const std::function<void()>& wait = {});
    // Reads the identifier and judges it against the hardware type; the trace says the verdict.
    // Without a worker there is no device to check, and it does not match.
    bool Check_Identity(bool hardwareXL);
    bool Judge_Identity(const Identity_Reading& reading, bool hardwareXL);
    // Whether the worker is between requests.
    bool Idle() const;

    Transfer_Worker* Worker() const { return WorkerPtr.get(); }
    bool DeviceMatches() const { return Matches; }
    void Pause(int milliseconds) const { PauseFor(milliseconds); }

private:
    Pause_Function PauseFor;
    std::unique_ptr<Transfer_Worker> WorkerPtr;
    bool Matches = false;
    LinkTrace* Trace = nullptr;
};
