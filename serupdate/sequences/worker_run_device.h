#pragma once

// The automatic sequences' device in the program: the transfer worker.

#include "sequences/run_device.h"
#include "sequences/silence_watch.h"
#include "sequences/updater_device.h"

#include <cstdint>

// The automatic sequences' device in the program: the transfer worker, followed by whoever shows
// the run (the window serves its events while it waits, a test polls).
class Worker_Run_Device : public Run_Device {
public:
    explicit Worker_Run_Device(UpdaterDevice& device) : Device(device) {}

    // A transfer that goes nowhere for this long ends the run (0: never, while a person watches).
    void Set_Silence_Limit(int64_t milliseconds) { Silence_Limit_Ms = milliseconds; }

    Port_Opening Open(const QByteArray& portName) override;
    Identity_Reading Identify(bool hardwareXL) override;
    bool Start_Write(int area, const QString& source, const std::vector<uint8_t>& bytes) override;
    bool Start_Read(int area, int64_t length, const QString& file) override;
    Transfer_End Follow() override;
    void Pause(int milliseconds) override { Device.Pause(milliseconds); }

protected:
    // How the worker's port stands after "Init".
    Port_Opening Opening() const;

    // Waits until the worker is idle again, asking the watch (when there is one) as it goes; false
    // when the watch told silence or the run was stopped meanwhile.
    virtual bool Wait_For_Worker(Silence_Watch* watch) = 0;
    // The time the silence watch is fed with, in milliseconds.
    virtual int64_t Now_Ms() = 0;

    UpdaterDevice& Device;

private:
    int64_t Silence_Limit_Ms = 0;
};
