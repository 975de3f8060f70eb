// The update dialogs' rules: the address check, the command strings, the port paths and labels.

#include "common/program_values.h"
#include "launch/command_words.h"
#include "localisation/language.h"
#include "update_dialogs/serial_ports.h"
#include "update_dialogs/update_command.h"
#include "update_dialogs/valid_ip.h"

#include "shipped_languages.h"

#include <QFile>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace {

// Runs tables of inputs through the functions behind the update dialogs and compares the results,
// without building a dialog. Command strings are first held to their exact text, then split again
// by Split_Command_Line, so that the writer of a command and its reader must agree. The label
// tests pass in their own access and holder lookups, which keeps them independent of the ports of
// the machine. Tests that expect a text of the language table load one through the shared
// Program_Values first. The access test works on a real pseudo-terminal and gives up root rights
// in a child process.
struct AddressCase {
    const char* text;
    bool valid;
    // Compared only for valid rows; what Valid_IP leaves in its four outputs after a refusal is
    // left open.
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
        // Fresh strings for each row, so that a part left from the row before cannot pass for a
        // result.
        QString parts[4];
        EXPECT_EQ(Valid_IP(c.text, parts[0], parts[1], parts[2], parts[3]), c.valid) << c.text;
        if (c.valid) {
            EXPECT_EQ((QStringList{parts[0], parts[1], parts[2], parts[3]}), c.parts) << c.text;
        }
    }
}

struct CommandCase {
    // Filled in the order FW, FR, PW, PR. An operation not chosen leaves NO in its place, so
    // {true, false, true, false} gives FW NO PW NO and the words after it keep their positions.
    Operations operations;
    const char* serial;
    const char* net;
};

TEST(UpdateCommand, TokensOfBothUpdaters)
{
    // The two builders differ in more than the address: the serial one takes a folder, adds the
    // closing slash ("/c/MASTER" becomes "/c/MASTER/") and ends with the number passed last, while
    // the network one takes the path of a file as it is and puts 2007 after the address.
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
        EXPECT_EQ(Serial_Parameter("/dev/ttyUSB0", c.operations, "/c/MASTER", "/c/img.bin", 0).Parameter, c.serial);
        EXPECT_EQ(Net_Parameter("192.168.0.88", c.operations, "/c/MASTER/fw.sim", "/c/img.bin").Parameter, c.net);
    }
}

// Every path that the launcher's word rules can carry reaches the updater as it is, in its own
// place; any other is refused, named with the reason, and no command string is made.
TEST(UpdateCommand, PathsArriveWholeOrNoCommandIsMade)
{
    // Made from a QChar because a NUL inside a plain literal would end the text there, and the
    // path would arrive without it.
    const QString nul(QChar(0));
    const struct {
        const char* name;
        QString path;
        Word_Fault fault;
    } cases[] = {
        {"blanks", "/home/tech/my work/ws", Word_Fault::None},
        {"a tab", "/home/tech/ws\tx", Word_Fault::None},
        {"a backslash before the closing quote", "/home/tech/ws\\", Word_Fault::None},
        {"backslashes and a backslash before a quote-like end", "/home/tech/a\\\\b\\", Word_Fault::None},
        {"a line end and an escape", "/home/tech/ws\r\n\x1b[2J", Word_Fault::None},
        {"a single quote", "/home/tech/o'brien", Word_Fault::None},
        {"a double quote", "/home/tech/ws\"x", Word_Fault::Double_Quote},
        {"a double quote at the end", "/home/tech/ws\"", Word_Fault::Double_Quote},
        {"a NUL character", "/home/tech/ws" + nul + "x", Word_Fault::Nul_Character},
        {"nothing", "", Word_Fault::Empty},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The rule is asked directly first, so that a wrong verdict can be told from a builder
        // that fails to pass a right one on.
        EXPECT_EQ(Command_Word_Fault(c.path), c.fault);
        // The path in each of the places that hold one, the others ordinary.
        const Updater_Command serial[] = {
            Serial_Parameter(c.path, Operations{}, "/ws/MASTER", "/ws/img.bin", 1),
            Serial_Parameter("/dev/ttyUSB0", Operations{}, c.path, "/ws/img.bin", 1),
            Serial_Parameter("/dev/ttyUSB0", Operations{}, "/ws/MASTER", c.path, 1),
        };
        // A default Operations has all four chosen, hence FW FR PW PR. The folder is the special
        // place: the added slash parts a final backslash from the closing quote, and an empty
        // folder has to be refused before the slash is added, or it would turn into "/".
        const QStringList expected[] = {
            {c.path, "FW", "FR", "PW", "PR", "/ws/MASTER/", "/ws/img.bin", "1"},
            {"/dev/ttyUSB0", "FW", "FR", "PW", "PR", c.path + "/", "/ws/img.bin", "1"},
            {"/dev/ttyUSB0", "FW", "FR", "PW", "PR", "/ws/MASTER/", c.path, "1"},
        };
        const Updater_Command net[] = {
            Net_Parameter("127.0.0.1", Read_Back_Operations, c.path, "/ws/img.bin"),
            Net_Parameter("127.0.0.1", Read_Back_Operations, "/ws/fw.sim", c.path),
        };
        const QStringList expectedNet[] = {
            {"127.0.0.1", "2007", "NO", "NO", "NO", "PR", c.path, "/ws/img.bin"},
            {"127.0.0.1", "2007", "NO", "NO", "NO", "PR", "/ws/fw.sim", c.path},
        };
        // Holds both outcomes of a builder: a command that fits splits back into exactly the words
        // put in, and a refused one has no text at all, so a half-made command cannot be started
        // by mistake.
        const auto check = [&](const Updater_Command& command, const QStringList& words) {
            EXPECT_EQ(command.Fault, c.fault);
            if (c.fault == Word_Fault::None) {
                EXPECT_TRUE(command.Fits());
                EXPECT_EQ(Split_Command_Line(command.Parameter), words);
            } else {
                EXPECT_FALSE(command.Fits());
                // For the empty path Unfit_Path is empty as well, so a refusal has to be read from
                // Fits() or Fault, not from this field.
                EXPECT_EQ(command.Unfit_Path, c.path);
                EXPECT_TRUE(command.Parameter.isEmpty());
            }
        };
        // The bounds are the lengths of the arrays above: three words of the serial command can
        // hold a path, two of the network command.
        for (int place = 0; place < 3; ++place)
            check(serial[place], expected[place]);
        for (int place = 0; place < 2; ++place)
            check(net[place], expectedNet[place]);
    }
}

TEST(PortPath, IsTheNodeUdevNamesElseTheNameInDev)
{
    // A given Node wins over the Name. Without one, "/dev/" is put before a bare name only; a name
    // that is already a full path stays as it is.
    EXPECT_EQ(Port_Device_Path({.Name = "ttyUSB0", .Node = "/dev/serial/mbus0"}), "/dev/serial/mbus0");
    EXPECT_EQ(Port_Device_Path({.Name = "ttyUSB0"}), "/dev/ttyUSB0");
    EXPECT_EQ(Port_Device_Path({.Name = "/dev/pts/7"}), "/dev/pts/7");
}

TEST(PortLabel, MarksAPortTheUserMayNotOpenAndAsksByDevicePath)
{
    // The "(no access)" mark comes from texts shared with the other tests, so they are set here
    // whatever language was loaded before.
    Load_Default_Texts(Program_Values());
    QStringList asked;
    // Takes the place of the real access check and notes each path it is asked for, refusing those
    // that contain "USB".
    auto refuseUsb = [&](const QString& path) {
        asked.append(path);
        return !path.contains("USB");
    };
    const Serial_Port adapter{.Name = "ttyUSB0", .Product = "FT232R USB UART", .Maker = "FTDI", .Serial_Number = "A5"};
    EXPECT_EQ(Port_Label(adapter, refuseUsb), "ttyUSB0 \u2014 FT232R USB UART, FTDI (A5) (no access)");
    EXPECT_EQ(Port_Label({.Name = "ttyS0", .Driver = "serial8250"}, refuseUsb), "ttyS0 \u2014 serial8250");
    // With nothing known about the device, the dash is left out along with the identity.
    EXPECT_EQ(Port_Label({.Name = "/tmp/demo/ttySIM0"}, refuseUsb), "/tmp/demo/ttySIM0");
    // One question for each label, in order, and with the full path: the port "ttyS0" is asked for
    // as "/dev/ttyS0".
    EXPECT_EQ(asked, (QStringList{"/dev/ttyUSB0", "/dev/ttyS0", "/tmp/demo/ttySIM0"}));
}

// The mark is a text of the table, in the language chosen.
TEST(PortLabel, SaysNoAccessInTheChosenLanguage)
{
    ProgramValues& values = Program_Values();
    values.Language_Dir = Shipped_Language_Folder();
    const auto refused = [](const QString&) { return false; };
    for (const auto& [language, mark] : {std::pair{"Deutsch", " (kein Zugriff)"}, std::pair{"Italiano", " (nessun accesso)"},
                                         std::pair{"English", " (no access)"}}) {
        // The name must be set before Load_Language, which gets folder and language only through
        // these values. English comes last and is what the shared values are left with.
        values.Language_Name = language;
        Load_Language(values);
        EXPECT_EQ(Port_Label({.Name = "ttyUSB0"}, refused), QString("ttyUSB0") + mark) << language;
    }
}

// A port that another program holds says so in the list, with the holder when it is known, before
// any run is tried there; the holder's name is made visible like every other part.
TEST(PortLabel, MarksAPortInUseWithItsHolder)
{
    Load_Default_Texts(Program_Values());
    const auto allowed = [](const QString&) { return true; };
    QStringList asked;
    // Three answers have to stay apart: nullopt is a free port, an empty string a port held by an
    // unknown program, any other text the holder. The return type is written out because the
    // returns differ in type and could not be deduced.
    const auto heldBy = [&](const QString& path) -> std::optional<QString> {
        asked.append(path);
        if (path == "/dev/ttyUSB0")
            return QStringLiteral("serupdate (pid 1234)");
        if (path == "/dev/ttyUSB1")
            return QString();
        if (path == "/dev/ttyUSB2")
            return QStringLiteral("evil\x1B[2J (pid 5)");
        return std::nullopt;
    };
    // Shown_Field_Length is passed here only to reach the holder lookup that follows it.
    EXPECT_EQ(Port_Label({.Name = "ttyUSB0"}, allowed, Shown_Field_Length, heldBy), "ttyUSB0 (in use by serupdate (pid 1234))");
    EXPECT_EQ(Port_Label({.Name = "ttyUSB1"}, allowed, Shown_Field_Length, heldBy), "ttyUSB1 (in use)");
    EXPECT_EQ(Port_Label({.Name = "ttyUSB2"}, allowed, Shown_Field_Length, heldBy), "ttyUSB2 (in use by evil\\x1B[2J (pid 5))");
    EXPECT_EQ(Port_Label({.Name = "ttyS0"}, allowed, Shown_Field_Length, heldBy), "ttyS0");
    EXPECT_EQ(asked, (QStringList{"/dev/ttyUSB0", "/dev/ttyUSB1", "/dev/ttyUSB2", "/dev/ttyS0"}));
}

TEST(PortIdentity, SaysWhatIsKnownAndTheDriverOnlyWithoutNames)
{
    // Product and maker are joined by a comma, and named once when they are equal; the serial
    // number follows in brackets. The driver steps in only when both names are missing. A serial
    // number does not count as a name, so "0001" with the driver cp210x gives "cp210x (0001)".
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

// A device's own strings are whatever its maker or a hostile device put there: in the list they
// show with their control and direction characters as escapes and cut, in the hint whole.
TEST(PortLabel, ADevicesStringsNeverShowRaw)
{
    // Access is granted throughout, so no mark is added and the expected labels need no language
    // loaded.
    const auto mayOpen = [](const QString&) { return true; };
    // This character makes the text after it run from right to left: "Evil", the override and
    // "IDTF" would be seen as "EvilFTDI".
    const QString rlo(QChar(0x202E));
    const QString ellipsis(QChar(0x2026));
    // The cut is made for each field by itself, so the maker still follows a product of 4096
    // letters. It also never splits an escape: each "\x1B" takes four places, so
    // (Shown_Field_Length - 1) / 4 whole ones fit before the ellipsis.
    const struct {
        const char* name;
        Serial_Port port;
        QString label;
        QString hint;
    } cases[] = {
        {"an escape sequence in the product",
         {.Name = "ttyUSB0", .Product = "FT232R\x1b[2J\x1b[31m", .Maker = "FTDI", .Serial_Number = "A5"},
         "ttyUSB0 \u2014 FT232R\\x1B[2J\\x1B[31m, FTDI (A5)", "ttyUSB0 \u2014 FT232R\\x1B[2J\\x1B[31m, FTDI (A5)"},
        {"a right-to-left override in the maker",
         {.Name = "ttyUSB0", .Product = "UART", .Maker = "Evil" + rlo + "IDTF"},
         "ttyUSB0 \u2014 UART, Evil\\u202EIDTF", "ttyUSB0 \u2014 UART, Evil\\u202EIDTF"},
        {"a line end in the serial number",
         {.Name = "ttyUSB0", .Product = "UART", .Serial_Number = "A5\r\nttyUSB9 \u2014 other"},
         "ttyUSB0 \u2014 UART (A5\\x0D\\x0AttyUSB9 \u2014 other)", "ttyUSB0 \u2014 UART (A5\\x0D\\x0AttyUSB9 \u2014 other)"},
        {"4 KB of product", {.Name = "ttyUSB0", .Product = QString(4096, 'P'), .Maker = "FTDI"},
         "ttyUSB0 \u2014 " + QString(Shown_Field_Length - 1, 'P') + ellipsis + ", FTDI",
         "ttyUSB0 \u2014 " + QString(4096, 'P') + ", FTDI"},
        {"4 KB of escapes in the driver", {.Name = "ttyS0", .Driver = QString(1024, '\x1b')},
         "ttyS0 \u2014 " + QString("\\x1B").repeated((Shown_Field_Length - 1) / 4) + ellipsis,
         "ttyS0 \u2014 " + QString("\\x1B").repeated(1024)},
        {"a control character in the name itself", {.Name = "ttyUSB\x1b[8m0"}, "ttyUSB\\x1B[8m0", "ttyUSB\\x1B[8m0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Port_Label(c.port, mayOpen), c.label) << c.name;
        // A length of -1 switches off the cut but not the escapes, so the hint is complete and
        // still shows no raw control character.
        EXPECT_EQ(Port_Label(c.port, mayOpen, -1), c.hint) << c.name;
    }
}

TEST(PortChoice, TheFirstWantedPortThatIsThereElseTheFirst)
{
    const QStringList ports = {"/dev/ttyS0", "/dev/ttyUSB0", "/tmp/sim"};
    // The wanted paths are tried in their order, and the result is an index into ports: with
    // ttyUSB1 absent, "/tmp/sim" gives 2. An empty wanted path matches nothing. If none is found
    // the first port is taken, and an empty list gives -1, the index a combo box uses for no
    // choice.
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
    // For an ordinary user the file's mode already counts, so the question can be asked in this
    // process.
    if (::geteuid() != 0)
        return May_Open_Port(path);
    // The change of user below sets the saved ids too and cannot be taken back, so it is made in a
    // child; the test itself keeps the rights it needs for its later chmod.
    const pid_t child = ::fork();
    // The child answers through its exit status: 0 for may open, 1 for refused, 2 for rights not
    // dropped. It leaves by _exit, which skips the exit handlers and buffered output copied from
    // the parent.
    if (child == 0) {
        // The user id has to go last, because a process that is no longer root may not change its
        // groups. The extra groups are emptied as well, since one of them could still grant
        // access.
        const bool dropped = ::setgroups(0, nullptr) == 0 && ::setresgid(65534, 65534, 65534) == 0
            && ::setresuid(65534, 65534, 65534) == 0;
        ::_exit(!dropped ? 2 : May_Open_Port(path) ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // Status 2 has to fail the test here; taken as a mere "no", it would satisfy the expectation
    // of a refusal without any check having run.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 2) << "could not become nobody";
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(PortAccess, ATerminalTheUserMayNotReadIsRefused)
{
    // A pseudo-terminal: a real character device in a folder every user may enter.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    // Copied at once, because ptsname returns a buffer that its next call may overwrite.
    const QString device = QString::fromLocal8Bit(::ptsname(master));
    const QByteArray path = QFile::encodeName(device);

    // Mode 0000 shuts out the owner too, which matters when the tests run as an ordinary user who
    // owns the terminal.
    ASSERT_EQ(::chmod(path.constData(), 0000), 0);
    EXPECT_FALSE(May_Open_As_Unprivileged(device));
    // The same device with only its mode changed, which shows that the refusal came from the mode.
    ASSERT_EQ(::chmod(path.constData(), 0666), 0);
    EXPECT_TRUE(May_Open_As_Unprivileged(device));
    EXPECT_TRUE(May_Open_Port("/dev/pts/no-such-terminal")) << "a missing port is the updater's to report";
    ::close(master);
}

}  // namespace
