/*
 * Owns the transfer worker and wraps its asynchronous requests in calls that wait for the outcome.
 * Init has to come first: until then there is no worker, and the identity calls give an empty
 * reading or no match.
 */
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

bool UpdaterDevice::Init(const QByteArray& portName)
{
    // The old worker goes before the new one is made, since both may want the same port.
    WorkerPtr.reset();
    WorkerPtr = std::make_unique<Transfer_Worker>(portName.toStdString(), Trace);
    WorkerPtr->Start();
    PauseFor(1200);
    return WorkerPtr->PortOpened.load() == 1;
}

bool UpdaterDevice::Idle() const
{
    return !WorkerPtr || WorkerPtr->State.load(std::memory_order_acquire) == Transfer_State::Idle;
}

Identity_Reading UpdaterDevice::Read_Identity(const std::function<void()>& wait)
{
    if (!WorkerPtr)
        return {};
    if (WorkerPtr->StartIdentify() == Start_Result::Started) {
        if (wait)
            wait();
        // Also covers a wait that returned early: the answer is read once the worker is idle.
        while (!Idle())
            PauseFor(10);
    }
    return {WorkerPtr->IdAnswer.load(), WorkerPtr->DeviceId.load()};
}

bool UpdaterDevice::Check_Identity(bool hardwareXL)
{
    // Clears the earlier verdict, so DeviceMatches cannot report it during the wait.
    Matches = false;
    if (!WorkerPtr)
        return Matches;
    return Judge_Identity(Read_Identity(), hardwareXL);
}

bool UpdaterDevice::Judge_Identity(const Identity_Reading& reading, bool hardwareXL)
{
    Matches = Identity_Accepted(reading, hardwareXL);
    if (Trace)
        Trace->Linef("identity check: identifier %d, hardware type %d: %s", reading.Id, hardwareXL ? 1 : 0,
                     Matches ? "matches" : "does not match");
    return Matches;
}
