#include "launch/command_words.h"
#include "update_dialogs/serial_ports.h"
#include "update_dialogs/update_command.h"
#include "update_dialogs/valid_ip.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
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

// A tty class folder as the kernel shows it: `device` behind real ports, `type` on serial-core ports.
class PortProbe : public testing::Test {
protected:
    void Add(const QString& name, bool device, const char* type = nullptr)
    {
        const QString entry = sys.filePath(name);
        QDir().mkpath(entry);
        if (device)
            QDir().mkpath(entry + "/device");
        if (type) {
            QFile file(entry + "/type");
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(type);
        }
    }
    void TearDown() override { qunsetenv("EXTRA_SERIAL_PORTS"); }
    QTemporaryDir sys;
};

TEST_F(PortProbe, ListsRealPortsInNumericOrderThenTheExtraPaths)
{
    Add("tty0", false);
    Add("console", false);
    Add("ptmx", false);
    Add("ttyS0", true, "4\n");
    Add("ttyS1", true, "0\n");  // legacy entry without a UART
    Add("ttyS10", true, "4\n");
    Add("ttyS2", true, "4\n");
    Add("ttyUSB1", true);
    Add("ttyUSB0", true);
    Add("ttyACM0", true);
    qputenv("EXTRA_SERIAL_PORTS", "/tmp/sim/pty1::/dev/ttyUSB0:/tmp/sim/pty2:/tmp/sim/pty1");
    EXPECT_EQ(EnumPorts(sys.path()), (QStringList{"ttyACM0", "ttyS0", "ttyS2", "ttyS10", "ttyUSB0", "ttyUSB1",
                                                  "/tmp/sim/pty1", "/dev/ttyUSB0", "/tmp/sim/pty2"}));
}

// The updater's command line groups with double quotes and has no way to carry one: a port path
// with a blank is quoted and arrives whole, one with a double quote is not offered at all.
TEST_F(PortProbe, PortPathsReachTheUpdaterWholeOrAreLeftOutAndSaid)
{
    for (const QString& port : {QStringLiteral("/tmp/sim port/pty 1"), QStringLiteral("/tmp/tab\tport"),
                                QStringLiteral("/dev/ttyUSB0")}) {
        const QStringList words
            = Split_Command_Line(Serial_Parameter(port, Operations{}, "/c/my MASTER", "/c/my img.bin", 2));
        EXPECT_EQ(words, (QStringList{port, "FW", "FR", "PW", "PR", "/c/my MASTER/", "/c/my img.bin", "2"}));
    }
    qputenv("EXTRA_SERIAL_PORTS", "/tmp/sim port/pty1:/tmp/\"quoted\"/pty2:/tmp/sim/pty3");
    testing::internal::CaptureStderr();
    EXPECT_EQ(EnumPorts(sys.path()), (QStringList{"/tmp/sim port/pty1", "/tmp/sim/pty3"}));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "configurator: EXTRA_SERIAL_PORTS entry \"/tmp/\"quoted\"/pty2\" left out: the updater's command line "
              "cannot carry a double quote in a port name\n");
}

TEST_F(PortProbe, NoPortsGiveAnEmptyList)
{
    Add("tty0", false);
    qunsetenv("EXTRA_SERIAL_PORTS");
    EXPECT_TRUE(EnumPorts(sys.path()).isEmpty());
    EXPECT_TRUE(EnumPorts(sys.filePath("missing")).isEmpty());
}

TEST(PortPath, NamesBecomeDevicePaths)
{
    EXPECT_EQ(Port_Device_Path("ttyUSB0"), "/dev/ttyUSB0");
    EXPECT_EQ(Port_Device_Path("/dev/pts/7"), "/dev/pts/7");
}

TEST(PortLabel, MarksAPortTheUserMayNotOpenAndAsksByDevicePath)
{
    QStringList asked;
    auto refuseUsb = [&](const QString& path) {
        asked.append(path);
        return !path.contains("USB");
    };
    EXPECT_EQ(Port_Label("ttyUSB0", refuseUsb), "ttyUSB0 (no access)");
    EXPECT_EQ(Port_Label("ttyS0", refuseUsb), "ttyS0");
    EXPECT_EQ(Port_Label("/tmp/demo/ttySIM0", refuseUsb), "/tmp/demo/ttySIM0");
    EXPECT_EQ(asked, (QStringList{"/dev/ttyUSB0", "/dev/ttyS0", "/tmp/demo/ttySIM0"}));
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
