#pragma once

// The line settings of a serial port.

#include <cstdint>

// Line settings of a serial port. Each bit rate stands for the rate in its name.
enum class TBaudRate {
    br110, br300, br600, br1200, br2400, br4800, br9600, br14400, br19200, br38400, br56000,
    br57600, br115200, br128000, br256000, br1500000, br3000000
};
// Bits per second of a rate.
constexpr int Bit_Rate(TBaudRate rate)
{
    constexpr int rates[] = {110,   300,   600,   1200,   2400,   4800,   9600,    14400,  19200,
                             38400, 56000, 57600, 115200, 128000, 256000, 1500000, 3000000};
    return rates[static_cast<int>(rate)];
}

enum class TDatabits { da4, da5, da6, da7, da8 };
enum class TParity { paNone, paOdd, paEven, paMark, paSpace };
enum class TStopbits { sb10, sb15, sb20 };
enum class TFlowControl { fcNone, fcCTS, fcDTR, fcSoftware, fcDefault };

// Set of port options, one bit each.
enum TCommOption : uint32_t {
    coParityCheck = 1u << 0,
    coDsrSensitivity = 1u << 1,
    coIgnoreXOff = 1u << 2,
    coErrorChar = 1u << 3,
    coNullStrip = 1u << 4,
};

struct TEventChars {
    char XonChar = 17;
    char XoffChar = 19;
    char ErrorChar = 0;
    char EofChar = 0;
    char EvtChar = 0;
};

struct TLineSettings {
    TBaudRate BaudRate = TBaudRate::br9600;
    TDatabits Databits = TDatabits::da8;
    TParity Parity = TParity::paNone;
    TStopbits Stopbits = TStopbits::sb10;
    TFlowControl FlowControl = TFlowControl::fcDefault;
    uint32_t Options = 0;
    TEventChars EventChars;
};
