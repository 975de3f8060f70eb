/*
 * Translates the port's own line settings into a termios structure, without touching a device. The
 * helpers each handle one setting and either edit flags in place or report that Linux has no
 * counterpart. Build_Termios works on a copy of the current settings and hands it over at the end,
 * so a refused setting leaves the caller's result unchanged.
 */
#include "serial/line_settings.h"

#include <cstddef>
#include <iterator>

namespace {

// The terminal speed of each rate, in the order of Baud_Rate; B0 where Linux has no such rate.
constexpr speed_t Speeds[] = {B110,  B300,  B600,  B1200,   B2400, B4800, B9600,    B0,      B19200,
                              B38400, B0,   B57600, B115200, B0,   B0,    B1500000, B3000000};
// Catches a rate added to the enum without a table entry; it cannot catch entries in the wrong
// order.
static_assert(std::size(Speeds) == static_cast<size_t>(Baud_Rate::br3000000) + 1);

bool Speed_Of(Baud_Rate rate, speed_t& speed)
{
    speed = Speeds[static_cast<int>(rate)];
    // For example, br14400 is index 7, whose entry is B0, so the rate is refused.
    return speed != B0;
}

bool Size_Of(Data_Bits bits, tcflag_t& size)
{
    switch (bits) {
    case Data_Bits::da5: size = CS5; return true;
    case Data_Bits::da6: size = CS6; return true;
    case Data_Bits::da7: size = CS7; return true;
    case Data_Bits::da8: size = CS8; return true;
    case Data_Bits::da4: break;
    }
    return false;
}

void Set_Parity(Parity_Mode parity, bool check, termios& t)
{
    // Old parity bits are cleared first, because the cases below only add bits. With CMSPAR set,
    // PARODD selects mark parity and its absence space parity.
    t.c_cflag &= ~(PARENB | PARODD | CMSPAR);
    t.c_iflag &= ~(INPCK | IGNPAR | PARMRK);
    switch (parity) {
    case Parity_Mode::paNone: break;
    case Parity_Mode::paOdd: t.c_cflag |= PARENB | PARODD; break;
    case Parity_Mode::paEven: t.c_cflag |= PARENB; break;
    case Parity_Mode::paMark: t.c_cflag |= PARENB | PARODD | CMSPAR; break;
    case Parity_Mode::paSpace: t.c_cflag |= PARENB | CMSPAR; break;
    }
    if (check && parity != Parity_Mode::paNone)
        t.c_iflag |= INPCK;
}

bool Set_Flow_Control(Flow_Control flow, termios& t)
{
    switch (flow) {
    case Flow_Control::fcNone:
        t.c_cflag &= ~CRTSCTS;
        t.c_iflag &= ~(IXON | IXOFF | IXANY);
        return true;
    case Flow_Control::fcCTS:
        t.c_cflag |= CRTSCTS;
        t.c_iflag &= ~(IXON | IXOFF | IXANY);
        return true;
    case Flow_Control::fcSoftware:
        t.c_cflag &= ~CRTSCTS;
        t.c_iflag |= IXON | IXOFF;
        return true;
    // Keeps whatever flow control the current settings have; fcNone is the value that switches it
    // off.
    case Flow_Control::fcDefault:
        return true;
    case Flow_Control::fcDTR:
        break;
    }
    return false;
}

}  // namespace

bool Build_Termios(const Line_Settings& settings, const termios& current, termios& result)
{
    speed_t speed;
    tcflag_t size;
    if (!Speed_Of(settings.BaudRate, speed) || !Size_Of(settings.Databits, size))
        return false;
    termios t = current;
    // Raw bytes in both directions: nothing translated, inserted or dropped, no echo, no signals.
    t.c_iflag &= ~(IGNBRK | BRKINT | ISTRIP | INLCR | IGNCR | ICRNL | IUCLC | IMAXBEL);
    t.c_oflag &= ~OPOST;
    t.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    // With HUPCL cleared, closing the port does not lower the modem control lines.
    t.c_cflag &= ~(CSIZE | CSTOPB | HUPCL);
    // CLOCAL ignores the modem status lines and CREAD enables the receiver. Seven data bits with
    // even parity and two stop bits end up as CS7, PARENB and CSTOPB.
    t.c_cflag |= size | CLOCAL | CREAD;
    // Linux gives 1.5 stop bits where the UART supports them (5 data bits) through the 2-bit flag.
    if (settings.Stopbits != Stop_Bits::sb10)
        t.c_cflag |= CSTOPB;
    Set_Parity(settings.Parity, (settings.Options & coParityCheck) != 0, t);
    if (!Set_Flow_Control(settings.FlowControl, t))
        return false;
    t.c_cc[VSTART] = static_cast<cc_t>(settings.EventChars.XonChar);
    t.c_cc[VSTOP] = static_cast<cc_t>(settings.EventChars.XoffChar);
    t.c_cc[VMIN] = 0;  // reads return at once with what has arrived
    t.c_cc[VTIME] = 0;
    cfsetispeed(&t, speed);
    cfsetospeed(&t, speed);
    result = t;
    return true;
}
