#pragma once

#include "engine/dozi_ser.h"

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

    // Asks the device for its identifier, gives it 100 ms, and judges the identifier against the
    // hardware type. A device that sent replies of which none was valid does not match, whatever
    // the type. Without a worker there is no device to check, and it does not match.
    bool Check_Identity(bool hardwareXL);

    Dozi_SER* Worker() const { return WorkerPtr.get(); }
    bool DeviceMatches() const { return Matches; }
    void Pause(int milliseconds) const { PauseFor(milliseconds); }

private:
    Pause_Function PauseFor;
    std::unique_ptr<Dozi_SER> WorkerPtr;
    bool Matches = false;
    LinkTrace* Trace = nullptr;
};
