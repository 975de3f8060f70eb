#pragma once

// The device as the automatic sequences see it: the port opened, the identity read, the transfers.

#include "sequences/device_identity.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

// How "Init" left the port.
enum class Port_Opening {
    Opened,
    Not_Opened,  // missing, no access, or no serial port
    In_Use,      // another program holds it
};

// How a started transfer ended.
enum class Transfer_End {
    Done,          // every block went through
    Incomplete,    // it ended before its last block: its file would not give or take the data
    PortLost,      // the port reported its device gone
    DeviceSilent,  // nothing went through for the silence bound (unattended runs only)
    Stopped,       // the run is no longer wanted: the transfer was aborted
};

// What the automatic sequences ask of the device: the worker behind the window in the program, the
// link on a simulated device in simulated time in the tests. Each call returns when its step is over.
class Run_Device {
public:
    virtual ~Run_Device() = default;

    // "Init": a new worker on the port (its path's bytes), given its time to open it.
    virtual Port_Opening Open(const QByteArray& portName) = 0;
    // Reads the identifier and waits for the read's own end (its own waits and tries); the hardware
    // type is what it is judged against, for the trace.
    virtual Identity_Reading Identify(bool hardwareXL) = 0;
    // Starts a write of these bytes (named `source` for the trace), or a read of `length` bytes into
    // `file`; false when the worker refuses to start it.
    virtual bool Start_Write(int area, const QString& source, const std::vector<uint8_t>& bytes) = 0;
    virtual bool Start_Read(int area, int64_t length, const QString& file) = 0;
    // Follows the started transfer to its end.
    virtual Transfer_End Follow() = 0;
    virtual void Pause(int milliseconds) = 0;
    // Whether the run has been stopped (the window closed, a termination signal): asked before every
    // step, so that nothing is sent once it has.
    virtual bool Stop_Asked() = 0;
};
