#pragma once

// The port of the serial file: opened, set, read and written on a terminal device.

#include "serial/comm_error.h"
#include "serial/comm_settings.h"
#include "serial/low_latency.h"

#include <mutex>
#include <string>
#include <termios.h>

// A serial port on a POSIX terminal device. Open takes the device exclusively (another process,
// root included, cannot open it meanwhile) and puts it into raw mode with the line settings.
// Failures raise ECommError. Line-event monitoring is not built: nothing in the updater uses it.
class TCustomComm {
public:
    TCustomComm() = default;
    virtual ~TCustomComm();
    TCustomComm(const TCustomComm&) = delete;
    TCustomComm& operator=(const TCustomComm&) = delete;

    void Open();
    // Restores the terminal settings that the device had before Open and ends the exclusive mode.
    void Close();
    bool IsOpen() const { return Handle >= 0; }
    // What the driver was asked for the adapter's latency when the port opened, and what it does.
    const std::string& LatencyNote() const { return Latency.Note(); }

    // Sends count bytes; the number written, or -1 when they did not all go out within WriteTimeout.
    int Write(const void* buffer, int count);
    // Takes at most count bytes of those already received, without waiting; 0 when none wait.
    int Read(void* buffer, int count);
    // Received bytes waiting to be read; -1 when the port is not open.
    int InQueueCount();
    void PurgeInput();
    void PurgeOutput();
    // Both purges in one call to the device, as before every request.
    void Purge();
    void SetDtr(bool asserted);
    // Waits up to timeoutMs for received bytes; false when none came or the port is not open, and
    // at once when wakeFd (if not -1) is or becomes readable. A device that hung up raises "Read error"
    // with EIO.
    bool WaitInput(int timeoutMs, int wakeFd = -1);

    const std::string& DeviceName() const { return Device; }
    void SetDeviceName(const std::string& name);
    TBaudRate BaudRate() const { return Line.BaudRate; }
    void SetBaudRate(TBaudRate rate) { Change(&TLineSettings::BaudRate, rate); }
    TDatabits Databits() const { return Line.Databits; }
    void SetDatabits(TDatabits bits) { Change(&TLineSettings::Databits, bits); }
    TParity Parity() const { return Line.Parity; }
    void SetParity(TParity parity) { Change(&TLineSettings::Parity, parity); }
    TStopbits Stopbits() const { return Line.Stopbits; }
    void SetStopbits(TStopbits bits) { Change(&TLineSettings::Stopbits, bits); }
    TFlowControl FlowControl() const { return Line.FlowControl; }
    void SetFlowControl(TFlowControl flow) { Change(&TLineSettings::FlowControl, flow); }
    uint32_t Options() const { return Line.Options; }
    void SetOptions(uint32_t options) { Change(&TLineSettings::Options, options); }
    const TEventChars& EventChars() const { return Line.EventChars; }
    void SetEventChars(const TEventChars& chars) { Change(&TLineSettings::EventChars, chars); }
    // The Linux terminal layer keeps queues of its own size: these are checked, not applied.
    int ReadBufSize() const { return ReadBuffer; }
    void SetReadBufSize(int size);
    int WriteBufSize() const { return WriteBuffer; }
    void SetWriteBufSize(int size);
    int WriteTimeout() const { return WriteTimeoutMs; }
    void SetWriteTimeout(int milliseconds) { WriteTimeoutMs = milliseconds; }

private:
    void OpenExclusive();
    void ApplyLineSettings();
    void ChangeLine(const TLineSettings& line);
    template <class Value>
    void Change(Value TLineSettings::*field, const Value& value)
    {
        TLineSettings line = Line;
        line.*field = value;
        ChangeLine(line);
    }
    void RefuseWhileOpen() const;
    void Fail(const char* text, int code);
    void Release();
    void Flush(int queues);  // TCIFLUSH, TCOFLUSH or TCIOFLUSH

    std::string Device = "Com2";
    TLineSettings Line;
    int ReadBuffer = 4096;
    int WriteBuffer = 2048;
    int WriteTimeoutMs = 1000;
    int Handle = -1;
    termios Earlier{};          // the device's settings when it was opened
    bool HoldsEarlier = false;  // Earlier is to be restored
    bool Exclusive = false;     // the terminal's exclusive mode is on
    Low_Latency Latency;        // asked for at open, given back at close
    std::mutex IoLock;  // one transfer at a time
};

class TComm : public TCustomComm {
public:
    using TCustomComm::TCustomComm;
};
