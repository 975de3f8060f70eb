#pragma once

// The one error type of the serial port layer, and its texts.

#include <stdexcept>
#include <string>

// A failure of the serial port layer, the one way in which every operation of a port fails: the
// message is the failure's text followed by " (Error: %d) " with the code, which is the system's
// error number or -1 where there is none.
class Port_Error : public std::runtime_error {
public:
    Port_Error(const std::string& text, int code);
    int Code() const { return ErrorCode; }
    // True for the error numbers with which a port reports that its device has gone away
    // (hang-up, adapter pulled out); retrying on such a port cannot succeed.
    bool DeviceGone() const;
    // True when the open failed because another process holds the port (its lock, or the
    // terminal's exclusive mode): the port is in use, not missing.
    bool PortInUse() const;

private:
    int ErrorCode;
    bool Access_Failed;  // the text is Comm_Text::AccessDevice
};

// The texts of the port layer's failures.
namespace Comm_Text {
inline constexpr const char* AlreadyOpen = "Port already assigned (open)";
inline constexpr const char* AccessDevice = "Error accessing specified device";
inline constexpr const char* InvalidHandle = "Invalid device handle, access denied";
inline constexpr const char* TerminalSettings = "Error reading the terminal settings";
inline constexpr const char* LineSettings = "Error applying the line settings";
inline constexpr const char* WriteError = "Write error";
inline constexpr const char* ReadError = "Read error";
inline constexpr const char* PurgeError = "Error discarding the port's pending bytes";
inline constexpr const char* NotOpen = "Port not open, unable to complete operation";
inline constexpr const char* DtrError = "Error changing the DTR line";
}
