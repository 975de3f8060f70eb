#pragma once

// The line settings of a serial port.

#include <cstdint>

// Line settings of a serial port. Each bit rate stands for the rate in its name.
enum class Baud_Rate {
    br110, br300, br600, br1200, br2400, br4800, br9600, br14400, br19200, br38400, br56000,
    br57600, br115200, br128000, br256000, br1500000, br3000000
};
// Bits per second of a rate.
constexpr int Bit_Rate(Baud_Rate rate)
{
    constexpr int rates[] = {110,   300,   600,   1200,   2400,   4800,   9600,    14400,  19200,
                             38400, 56000, 57600, 115200, 128000, 256000, 1500000, 3000000};
    return rates[static_cast<int>(rate)];
}

enum class Data_Bits { da4, da5, da6, da7, da8 };
enum class Parity_Mode { paNone, paOdd, paEven, paMark, paSpace };
enum class Stop_Bits { sb10, sb15, sb20 };
enum class Flow_Control { fcNone, fcCTS, fcDTR, fcSoftware, fcDefault };

// Set of port options, one bit each.
enum Port_Option : uint32_t {
    coParityCheck = 1u << 0,
    coDsrSensitivity = 1u << 1,
    coIgnoreXOff = 1u << 2,
    coErrorChar = 1u << 3,
    coNullStrip = 1u << 4,
};

struct Event_Chars {
    char XonChar = 17;
    char XoffChar = 19;
    char ErrorChar = 0;
    char EofChar = 0;
    char EvtChar = 0;
};

struct Line_Settings {
    Baud_Rate BaudRate = Baud_Rate::br9600;
    Data_Bits Databits = Data_Bits::da8;
    Parity_Mode Parity = Parity_Mode::paNone;
    Stop_Bits Stopbits = Stop_Bits::sb10;
    Flow_Control FlowControl = Flow_Control::fcDefault;
    uint32_t Options = 0;
    Event_Chars EventChars;
};

// The line the boot loader link relies on: 115200 bit/s, 8 data bits, no parity, 1 stop bit, no
// flow control of any kind.
inline constexpr Line_Settings Boot_Loader_Line{
    .BaudRate = Baud_Rate::br115200,
    .Databits = Data_Bits::da8,
    .Parity = Parity_Mode::paNone,
    .Stopbits = Stop_Bits::sb10,
    .FlowControl = Flow_Control::fcNone,
    .Options = 0,
    .EventChars = {},
};
