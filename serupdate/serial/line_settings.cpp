/*
 * Translates the port's line settings into Linux termios flags. Build_Termios first maps the rate
 * and the data bits, then edits a copy of the current settings step by step and hands it over only
 * when every step succeeded, so a refused setting leaves the caller's result untouched.
 */
#include "serial/line_settings.h"

namespace {

// Leaves speed unset when it returns false, so the caller must test the result before using the
// value.
bool Speed_Of(TBaudRate rate, speed_t& speed)
{
    switch (rate) {
    case TBaudRate::br110: speed = B110; return true;
    case TBaudRate::br300: speed = B300; return true;
    case TBaudRate::br600: speed = B600; return true;
    case TBaudRate::br1200: speed = B1200; return true;
    case TBaudRate::br2400: speed = B2400; return true;
    case TBaudRate::br4800: speed = B4800; return true;
    case TBaudRate::br9600: speed = B9600; return true;
    case TBaudRate::br19200: speed = B19200; return true;
    case TBaudRate::br38400: speed = B38400; return true;
    case TBaudRate::br57600: speed = B57600; return true;
    case TBaudRate::br115200: speed = B115200; return true;
    case TBaudRate::br1500000: speed = B1500000; return true;
    case TBaudRate::br3000000: speed = B3000000; return true;
    case TBaudRate::br14400:
    case TBaudRate::br56000:
    case TBaudRate::br128000:
    case TBaudRate::br256000:
        break;
    }
    return false;
}

bool Size_Of(TDatabits bits, tcflag_t& size)
{
    switch (bits) {
    case TDatabits::da5: size = CS5; return true;
    case TDatabits::da6: size = CS6; return true;
    case TDatabits::da7: size = CS7; return true;
    case TDatabits::da8: size = CS8; return true;
    case TDatabits::da4: break;
    }
    return false;
}

// Old parity bits are cleared first, as the cases only add bits. CMSPAR makes the parity bit
// constant: with PARODD it is 1 (mark), without it 0 (space). INPCK is set only when a check is
// asked for and there is a parity to check.
void Set_Parity(TParity parity, bool check, termios& t)
{
    t.c_cflag &= ~(PARENB | PARODD | CMSPAR);
    t.c_iflag &= ~(INPCK | IGNPAR | PARMRK);
    switch (parity) {
    case TParity::paNone: break;
    case TParity::paOdd: t.c_cflag |= PARENB | PARODD; break;
    case TParity::paEven: t.c_cflag |= PARENB; break;
    case TParity::paMark: t.c_cflag |= PARENB | PARODD | CMSPAR; break;
    case TParity::paSpace: t.c_cflag |= PARENB | CMSPAR; break;
    }
    if (check && parity != TParity::paNone)
        t.c_iflag |= INPCK;
}

// fcDefault keeps whatever flow control the device already has, whereas fcNone switches both the
// hardware and the software kind off.
bool Set_Flow_Control(TFlowControl flow, termios& t)
{
    switch (flow) {
    case TFlowControl::fcNone:
        t.c_cflag &= ~CRTSCTS;
        t.c_iflag &= ~(IXON | IXOFF | IXANY);
        return true;
    case TFlowControl::fcCTS:
        t.c_cflag |= CRTSCTS;
        t.c_iflag &= ~(IXON | IXOFF | IXANY);
        return true;
    case TFlowControl::fcSoftware:
        t.c_cflag &= ~CRTSCTS;
        t.c_iflag |= IXON | IXOFF;
        return true;
    case TFlowControl::fcDefault:
        return true;
    case TFlowControl::fcDTR:
        break;
    }
    return false;
}

}  // namespace

bool Build_Termios(const TLineSettings& settings, const termios& current, termios& result)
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
    // The size is a bit field, so the old one must go before the new one is added: CS7 ORed onto
    // CS8 would stay CS8. With HUPCL cleared, the last close does not drop the modem lines.
    t.c_cflag &= ~(CSIZE | CSTOPB | HUPCL);
    // CLOCAL makes the port ignore the carrier line, and CREAD enables the receiver.
    t.c_cflag |= size | CLOCAL | CREAD;
    // Linux gives 1.5 stop bits where the UART supports them (5 data bits) through the 2-bit flag.
    if (settings.Stopbits != TStopbits::sb10)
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
