// The line settings as a terminal setting.

#include "serial/line_settings.h"

#include <gtest/gtest.h>

namespace {

// Checks how Line_Settings become a termios, without opening a port. Build_Termios takes the
// settings, the terminal's present termios and the termios to fill, and returns whether Linux can
// express the settings. The cooked terminal built here is the starting point where flags must be
// cleared or kept; an all-zero one is used where only the flags that get set matter.
termios Noisy_Terminal()
{
    // What a freshly opened terminal typically carries: cooked input, echo, output processing.
    termios t{};
    t.c_iflag = ICRNL | IXON | IXOFF | BRKINT;
    t.c_oflag = OPOST | ONLCR;
    t.c_lflag = ECHO | ICANON | ISIG | IEXTEN;
    t.c_cflag = CS7 | PARENB | HUPCL | CRTSCTS | CSTOPB;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 5;
    return t;
}

TEST(LineSettings, BootLoaderLineIsRaw115200EightNoneOneWithoutFlowControl)
{
    Line_Settings line;
    line.BaudRate = Baud_Rate::br115200;
    line.FlowControl = Flow_Control::fcNone;
    termios t{};
    ASSERT_TRUE(Build_Termios(line, Noisy_Terminal(), t));
    EXPECT_EQ(cfgetospeed(&t), speed_t(B115200));
    EXPECT_EQ(cfgetispeed(&t), speed_t(B115200));
    // CSIZE is a field and not a single flag, so the masked value is compared whole; the starting
    // terminal had CS7 there.
    EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t(CS8));
    EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB | CRTSCTS | HUPCL), 0u);
    // CLOCAL makes the line ignore carrier loss and CREAD switches the receiver on; the starting
    // terminal has neither.
    EXPECT_EQ(t.c_cflag & (CLOCAL | CREAD), tcflag_t(CLOCAL | CREAD));
    EXPECT_EQ(t.c_iflag & (ICRNL | IXON | IXOFF | INPCK | ISTRIP), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
    EXPECT_EQ(t.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u);
    // With both at 0 a read returns at once with whatever is there. The starting values 1 and 5
    // would make it wait for a first byte.
    EXPECT_EQ(t.c_cc[VMIN], 0);
    EXPECT_EQ(t.c_cc[VTIME], 0);
}

TEST(LineSettings, ParityStopBitsAndFlowControlMapToTheirFlags)
{
    // Parity and the check option vary separately: paNone with the check on still leaves INPCK
    // clear, and only paOdd, which has both, sets it. Mark and space parity are odd and even with
    // CMSPAR added.
    struct Case {
        Parity_Mode parity;
        bool check;
        tcflag_t cflag;
        tcflag_t iflag;
    } cases[] = {
        {Parity_Mode::paNone, true, 0, 0},
        {Parity_Mode::paEven, false, PARENB, 0},
        {Parity_Mode::paOdd, true, PARENB | PARODD, INPCK},
        {Parity_Mode::paMark, false, PARENB | PARODD | CMSPAR, 0},
        {Parity_Mode::paSpace, false, PARENB | CMSPAR, 0},
    };
    for (const Case& c : cases) {
        Line_Settings line;
        line.Parity = c.parity;
        line.Options = c.check ? uint32_t{coParityCheck} : 0u;
        termios t{};
        ASSERT_TRUE(Build_Termios(line, termios{}, t));
        EXPECT_EQ(t.c_cflag & (PARENB | PARODD | CMSPAR), c.cflag) << static_cast<int>(c.parity);
        EXPECT_EQ(t.c_iflag & INPCK, c.iflag) << static_cast<int>(c.parity);
    }

    Line_Settings line;
    line.Stopbits = Stop_Bits::sb20;
    line.FlowControl = Flow_Control::fcCTS;
    termios t{};
    ASSERT_TRUE(Build_Termios(line, termios{}, t));
    EXPECT_TRUE(t.c_cflag & CSTOPB);
    EXPECT_TRUE(t.c_cflag & CRTSCTS);

    // The same t is filled again and still holds CRTSCTS from the step before, so the check for 0
    // below also shows that nothing is carried over from the old result.
    line.FlowControl = Flow_Control::fcSoftware;
    line.EventChars.XonChar = 1;
    line.EventChars.XoffChar = 2;
    ASSERT_TRUE(Build_Termios(line, termios{}, t));
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF), tcflag_t(IXON | IXOFF));
    EXPECT_EQ(t.c_cflag & CRTSCTS, 0u);
    EXPECT_EQ(t.c_cc[VSTART], 1);
    EXPECT_EQ(t.c_cc[VSTOP], 2);

    // fcDefault leaves the terminal's own flow control as it was.
    line.FlowControl = Flow_Control::fcDefault;
    // The starting terminal has both hardware and software flow control on, and both must survive.
    ASSERT_TRUE(Build_Termios(line, Noisy_Terminal(), t));
    EXPECT_TRUE(t.c_cflag & CRTSCTS);
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF), tcflag_t(IXON | IXOFF));
}

TEST(LineSettings, ValuesWithoutALinuxCounterpartAreRefused)
{
    // Linux has no speed constant for these rates, and the call refuses them instead of picking a
    // near one.
    for (Baud_Rate rate : {Baud_Rate::br14400, Baud_Rate::br56000, Baud_Rate::br128000, Baud_Rate::br256000}) {
        Line_Settings line;
        line.BaudRate = rate;
        termios t{};
        EXPECT_FALSE(Build_Termios(line, termios{}, t)) << static_cast<int>(rate);
    }
    // The character sizes of termios begin at five bits, and it has no flag for flow control over
    // DTR.
    Line_Settings fourBits;
    fourBits.Databits = Data_Bits::da4;
    Line_Settings dtrFlow;
    dtrFlow.FlowControl = Flow_Control::fcDTR;
    termios t{};
    EXPECT_FALSE(Build_Termios(fourBits, termios{}, t));
    EXPECT_FALSE(Build_Termios(dtrFlow, termios{}, t));
}

}  // namespace
