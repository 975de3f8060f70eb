#include "sequences/updater_device.h"

#include "sequences/device_identity.h"

#include "link/link_trace.h"

#include <chrono>
#include <thread>

void Sleep_Milliseconds(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

UpdaterDevice::UpdaterDevice(Pause_Function pause)
    : PauseFor(std::move(pause))
{
}

bool UpdaterDevice::Init(const QString& portName)
{
    WorkerPtr.reset();
    WorkerPtr = std::make_unique<Dozi_SER>(portName.toStdString(), Trace);
    WorkerPtr->Start();
    PauseFor(1200);
    return WorkerPtr->PortOpened.load() == 1;
}

bool UpdaterDevice::Check_Identity(bool hardwareXL)
{
    Matches = false;
    if (!WorkerPtr)
        return Matches;
    // A busy worker refuses the read; the identifier it already holds is judged then, so that
    // "Reset" still reaches a worker stuck in a transfer.
    Dozi_SER& worker = *WorkerPtr;
    const bool started = worker.StartIdentify() == 1;
    PauseFor(100);
    // A reply came but failed its checksum: the worker asks again, and only a valid identifier may
    // let anything be written, so its outcome is awaited.
    while (started && worker.IdAnswer.load() == IdentityAnswer::Unusable && worker.State.load() != 0)
        PauseFor(10);
    Matches = worker.IdAnswer.load() != IdentityAnswer::Unusable
              && Identity_Matches(hardwareXL, worker.DeviceId.load());
    if (Trace)
        Trace->Linef("identity check: identifier %d, hardware type %d: %s", worker.DeviceId.load(), hardwareXL ? 1 : 0,
                     Matches ? "matches" : "does not match");
    return Matches;
}
