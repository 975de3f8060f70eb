#pragma once

// The port of the serial file: opened, set, read and written on a terminal device.

#include "serial/port_error.h"
#include "serial/comm_settings.h"
#include "serial/low_latency.h"

#include <mutex>
#include <string>
#include <termios.h>

// A serial port on a POSIX terminal device. Open takes the device exclusively (another process,
// root included, cannot open it meanwhile) and puts it into raw mode with the line settings.
// Every operation either does its whole job or raises Port_Error; one that needs the device
// refuses a closed port with Comm_Text::NotOpen. Line-event monitoring is not built: nothing in
// the updater uses it.
class Terminal_Port {
public:
    Terminal_Port() = default;
    ~Terminal_Port();
    Terminal_Port(const Terminal_Port&) = delete;
    Terminal_Port& operator=(const Terminal_Port&) = delete;

    void Open();
    // Restores the terminal settings that the device had before Open and ends the exclusive mode;
    // the port is closed afterwards whatever the device does. A device that has gone refuses these
    // steps, and nothing a caller could do then would give it back: Close never fails.
    void Close();
    bool IsOpen() const { return Handle >= 0; }
    // What the driver was asked for the adapter's latency when the port opened, and what it does.
    const std::string& LatencyNote() const { return Latency.Note(); }

    // Sends count bytes; the number that went out within WriteTimeout: all of them, or fewer when
    // the time ran out.
    int Write(const void* buffer, int count);
    // Takes at most count bytes of those already received, without waiting; 0 when none wait.
    int Read(void* buffer, int count);
    // Received bytes waiting to be read.
    int InQueueCount();
    // The purges discard what has been received and not read, what waits to be sent, or both (as
    // before every request). On a closed port there is nothing to discard: they do nothing.
    void PurgeInput();
    void PurgeOutput();
    void Purge();
    void SetDtr(bool asserted);
    // Waits up to timeoutMs for received bytes; false when none came, and at once when wakeFd (if
    // not -1) is or becomes readable. A signal does not end the wait. A device that hung up raises
    // "Read error" with EIO.
    bool WaitInput(int timeoutMs, int wakeFd = -1);

    const std::string& DeviceName() const { return Device; }
    void SetDeviceName(const std::string& name);
    const Line_Settings& LineSettings() const { return Line; }
    // While the port is open the new settings go to the device at once, and are kept only when
    // they took; while it is closed they are only stored.
    void SetLineSettings(const Line_Settings& line);
    int WriteTimeout() const { return WriteTimeoutMs; }
    void SetWriteTimeout(int milliseconds) { WriteTimeoutMs = milliseconds; }

private:
    void OpenExclusive();
    void ApplyLineSettings();
    void RefuseWhileOpen() const;
    void RefuseWhileClosed() const;
    void Fail(const char* text, int code);
    void Release();
    void Flush(int queues);  // TCIFLUSH, TCOFLUSH or TCIOFLUSH

    std::string Device = "Com2";
    Line_Settings Line;
    int WriteTimeoutMs = 1000;
    int Handle = -1;
    termios Earlier{};          // the device's settings when it was opened
    bool HoldsEarlier = false;  // Earlier is to be restored
    bool Exclusive = false;     // the terminal's exclusive mode is on
    Low_Latency Latency;        // asked for at open, given back at close
    std::mutex IoLock;  // one transfer at a time
};
