#include "update_dialogs/serial_ports.h"
#include "update_dialogs/update_command.h"
#include "update_dialogs/valid_ip.h"

#include <QFile>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct AddressCase {
    const char* text;
    bool valid;
    QStringList parts;
};

TEST(ValidIP, AcceptsFourDecimalPartsUpTo255)
{
    const AddressCase cases[] = {
        {"192.168.0.88", true, {"192", "168", "0", "88"}},
        {" 192 . 168 . 0 . 88 ", true, {"192", "168", "0", "88"}},
        {"0.0.0.0", true, {"0", "0", "0", "0"}},
        {"255.255.255.255", true, {"255", "255", "255", "255"}},
        {"192.168.0", false, {}},
        {"192.168.0.256", false, {}},
        {"192.168.0.88.1", false, {}},  // the further dot stays in the fourth part
        {"a.b.c.d", false, {}},
        {"192168088", false, {}},
        {"", false, {}},
        {"1..2.3", false, {}},
        {"1.2.3.-4", false, {}},
        {"127.0.0.1\" \"x", false, {}},
        {"127.0.0.1 2", false, {}},
    };
    for (const AddressCase& c : cases) {
        QString parts[4];
        EXPECT_EQ(Valid_IP(c.text, parts[0], parts[1], parts[2], parts[3]), c.valid) << c.text;
        if (c.valid) {
            EXPECT_EQ((QStringList{parts[0], parts[1], parts[2], parts[3]}), c.parts) << c.text;
        }
    }
}

struct CommandCase {
    Operations operations;
    const char* serial;
    const char* net;
};

TEST(UpdateCommand, TokensOfBothUpdaters)
{
    const CommandCase cases[] = {
        {{true, false, true, false}, "/dev/ttyUSB0 FW NO PW NO \"/c/MASTER/\" \"/c/img.bin\" 0",
         "192.168.0.88 2007 FW NO PW NO \"/c/MASTER/fw.sim\" \"/c/img.bin\""},
        {{false, false, false, false}, "/dev/ttyUSB0 NO NO NO NO \"/c/MASTER/\" \"/c/img.bin\" 0",
         "192.168.0.88 2007 NO NO NO NO \"/c/MASTER/fw.sim\" \"/c/img.bin\""},
        {{true, true, true, true}, "/dev/ttyUSB0 FW FR PW PR \"/c/MASTER/\" \"/c/img.bin\" 0",
         "192.168.0.88 2007 FW FR PW PR \"/c/MASTER/fw.sim\" \"/c/img.bin\""},
        {Read_Back_Operations, "/dev/ttyUSB0 NO NO NO PR \"/c/MASTER/\" \"/c/img.bin\" 0",
         "192.168.0.88 2007 NO NO NO PR \"/c/MASTER/fw.sim\" \"/c/img.bin\""},
    };
    for (const CommandCase& c : cases) {
        EXPECT_EQ(Serial_Parameter("/dev/ttyUSB0", c.operations, "/c/MASTER", "/c/img.bin", 0), c.serial);
        EXPECT_EQ(Net_Parameter("192.168.0.88", c.operations, "/c/MASTER/fw.sim", "/c/img.bin"), c.net);
    }
}

TEST(PortPath, IsTheNodeUdevNamesElseTheNameInDev)
{
    EXPECT_EQ(Port_Device_Path({.Name = "ttyUSB0", .Node = "/dev/serial/mbus0"}), "/dev/serial/mbus0");
    EXPECT_EQ(Port_Device_Path({.Name = "ttyUSB0"}), "/dev/ttyUSB0");
    EXPECT_EQ(Port_Device_Path({.Name = "/dev/pts/7"}), "/dev/pts/7");
}

TEST(PortLabel, MarksAPortTheUserMayNotOpenAndAsksByDevicePath)
{
    QStringList asked;
    auto refuseUsb = [&](const QString& path) {
        asked.append(path);
        return !path.contains("USB");
    };
    const Serial_Port adapter{.Name = "ttyUSB0", .Product = "FT232R USB UART", .Maker = "FTDI", .Serial_Number = "A5"};
    EXPECT_EQ(Port_Label(adapter, refuseUsb), "ttyUSB0 \u2014 FT232R USB UART, FTDI (A5) (no access)");
    EXPECT_EQ(Port_Label({.Name = "ttyS0", .Driver = "serial8250"}, refuseUsb), "ttyS0 \u2014 serial8250");
    EXPECT_EQ(Port_Label({.Name = "/tmp/demo/ttySIM0"}, refuseUsb), "/tmp/demo/ttySIM0");
    EXPECT_EQ(asked, (QStringList{"/dev/ttyUSB0", "/dev/ttyS0", "/tmp/demo/ttySIM0"}));
}

TEST(PortIdentity, SaysWhatIsKnownAndTheDriverOnlyWithoutNames)
{
    const struct {
        Serial_Port port;
        const char* identity;
    } cases[] = {
        {{.Product = "FT232R USB UART", .Maker = "FTDI", .Serial_Number = "A5", .Driver = "ftdi_sio"}, "FT232R USB UART, FTDI (A5)"},
        {{.Product = "Pico", .Driver = "cdc_acm"}, "Pico"},
        {{.Maker = "Prolific", .Driver = "pl2303"}, "Prolific"},
        {{.Product = "USB Serial", .Maker = "USB Serial"}, "USB Serial"},
        {{.Serial_Number = "0001", .Driver = "cp210x"}, "cp210x (0001)"},
        {{.Serial_Number = "0001"}, "(0001)"},
        {{.Driver = "serial8250"}, "serial8250"},
        {{}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Port_Identity(c.port), QString::fromUtf8(c.identity)) << c.identity;
}

TEST(PortChoice, TheFirstWantedPortThatIsThereElseTheFirst)
{
    const QStringList ports = {"/dev/ttyS0", "/dev/ttyUSB0", "/tmp/sim"};
    const struct {
        QStringList ports;
        QStringList wanted;
        int chosen;
    } cases[] = {
        {ports, {"/dev/ttyUSB0", "/tmp/sim"}, 1},
        {ports, {"/dev/ttyUSB1", "/tmp/sim"}, 2},
        {ports, {"", "/tmp/sim"}, 2},
        {ports, {"/dev/ttyUSB1", ""}, 0},
        {ports, {}, 0},
        {{}, {"/dev/ttyUSB0"}, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Port_To_Choose(c.ports, c.wanted), c.chosen) << c.wanted.join(",").toStdString();
}

// The access check as an unprivileged user sees it: root passes every access() check, so as root
// the check runs in a child that has become the user "nobody".
bool May_Open_As_Unprivileged(const QString& path)
{
    if (::geteuid() != 0)
        return May_Open_Port(path);
    const pid_t child = ::fork();
    if (child == 0) {
        const bool dropped = ::setgroups(0, nullptr) == 0 && ::setresgid(65534, 65534, 65534) == 0
            && ::setresuid(65534, 65534, 65534) == 0;
        ::_exit(!dropped ? 2 : May_Open_Port(path) ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 2) << "could not become nobody";
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(PortAccess, ATerminalTheUserMayNotReadIsRefused)
{
    // A pseudo-terminal: a real character device in a folder every user may enter.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    const QString device = QString::fromLocal8Bit(::ptsname(master));
    const QByteArray path = QFile::encodeName(device);

    ASSERT_EQ(::chmod(path.constData(), 0000), 0);
    EXPECT_FALSE(May_Open_As_Unprivileged(device));
    ASSERT_EQ(::chmod(path.constData(), 0666), 0);
    EXPECT_TRUE(May_Open_As_Unprivileged(device));
    EXPECT_TRUE(May_Open_Port("/dev/pts/no-such-terminal")) << "a missing port is the updater's to report";
    ::close(master);
}

}  // namespace
