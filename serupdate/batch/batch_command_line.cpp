/*
 * Turns the arguments of a batch run into a plan of ports, images, records folder and shared
 * words, or into a problem text. Parsing takes the arguments left to right up to "--" and stops at
 * the first fault; what follows becomes the words. Only then is the plan checked as a whole, port
 * by port, with the same parameter list and record path that the plan gives its callers. An empty
 * problem means that the plan passed each check.
 */
#include "batch/batch_command_line.h"

#include "sequences/command_line.h"
#include "system/path_text.h"

#include <QFileInfo>
#include <QMap>
#include <QSet>

#include <sys/stat.h>

namespace {

constexpr int WordCount = 7;
constexpr int ImageWord = 5;  // PROJECT_FILE among the words after the port

// Returns the first problem found, or an empty text. The word count is checked before the loop,
// because the parameters built there rely on it.
QString Problem_Of(const Batch_Plan& plan)
{
    if (plan.Ports.isEmpty())
        return QStringLiteral("no port given");
    if (plan.Words.size() != WordCount)
        return QStringLiteral("%1 words after \"--\", seven expected (FW|NO FR|NO PW|NO PR|NO FIRMWARE_FOLDER/ "
                              "PROJECT_FILE HARDWARE_TYPE)")
            .arg(plan.Words.size());
    QSet<QString> records, images;
    QMap<dev_t, QString> devices;  // one port each, whatever name it is given by
    for (const QString& port : plan.Ports) {
        struct stat node {};
        // stat follows symbolic links, so a link and the device node it points to give the same
        // st_rdev and count as one port. A path that cannot be examined, or is no character
        // device, is not refused here.
        if (::stat(Path_Bytes(port).constData(), &node) == 0 && S_ISCHR(node.st_mode)) {
            if (devices.contains(node.st_rdev))
                return QStringLiteral("port %1 is the same device as port %2").arg(port, devices.value(node.st_rdev));
            devices.insert(node.st_rdev, port);
        }
        const QStringList parameters = plan.Parameters(port);
        if (const QString problem = Parameter_Problem(parameters); !problem.isEmpty())
            return QStringLiteral("port %1: %2").arg(port, problem);
        UpdateParameters parsed = Parse_Parameters(parameters);
        const StartMode mode = Choose_Mode(parsed);
        if (mode == StartMode::NothingToDo)
            return QStringLiteral("nothing to write: the operations need FW or PW, or read with NO NO NO PR");
        // In this mode the image file is written, so the shared PROJECT_FILE will not do: each
        // port would overwrite the one before.
        if (mode == StartMode::ReadOnly) {
            if (!plan.Images.contains(port))
                return QStringLiteral("port %1: NO NO NO PR reads into the image file, and each port needs its own: "
                                      "give it with --image %1=FILE")
                    .arg(port);
            // Made absolute so that "cfg.bin" and "/work/cfg.bin", given in /work, are seen as one
            // file. Links are not resolved.
            const QString image = QFileInfo(plan.Images.value(port)).absoluteFilePath();
            if (images.contains(image))
                return QStringLiteral("port %1: its image %2 is another port's too").arg(port, plan.Images.value(port));
            images.insert(image);
        }
        const QString record = plan.Record_Path(port);
        // Different ports can share a record name: "/dev/a/b" and "/dev/a_b" both give "a_b.json".
        if (records.contains(record))
            return QStringLiteral("port %1: its record %2 is another port's too").arg(port, record);
        records.insert(record);
    }
    if (!QFileInfo(plan.Records_Folder).isDir())
        return QStringLiteral("the records folder %1 is not there").arg(plan.Records_Folder);
    return {};
}

}  // namespace

QStringList Batch_Plan::Parameters(const QString& port) const
{
    QStringList parameters = QStringList{port} + Words;
    // The port stands in front of the words, so PROJECT_FILE moves from index 5 to 6. The size
    // test keeps the assignment inside a list with too few words.
    if (Images.contains(port) && parameters.size() > ImageWord + 1)
        parameters[ImageWord + 1] = Images.value(port);
    return parameters;
}

QString Batch_Plan::Record_Path(const QString& port) const
{
    QString name = port;
    if (name.startsWith(QLatin1String("/dev/")))
        name.remove(0, 5);
    // Leading slashes go before the rest become underscores, so "/tmp/pty" gives "tmp_pty.json"
    // and not "_tmp_pty.json".
    while (name.startsWith(QLatin1Char('/')))
        name.remove(0, 1);
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return Records_Folder + QLatin1Char('/') + name + QStringLiteral(".json");
}

Batch_Command Parse_Batch_Command(const QStringList& arguments)
{
    Batch_Command command;
    Batch_Plan& plan = command.Plan;
    bool recordsGiven = false;
    qsizetype i = 0;
    // After the loop, i stands on the first "--", or at the end of the list when there is none.
    for (; i < arguments.size() && arguments.at(i) != QLatin1String("--"); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            command.Help = true;
            return command;
        }
        if (argument == QLatin1String("--records") || argument == QLatin1String("--image")) {
            // "--" is refused as a value; otherwise a forgotten value would swallow the separator.
            if (i + 1 >= arguments.size() || arguments.at(i + 1).isEmpty() || arguments.at(i + 1) == QLatin1String("--")) {
                command.Problem = argument + QStringLiteral(" needs a value");
                return command;
            }
            const QString value = arguments.at(++i);
            if (argument == QLatin1String("--records")) {
                if (recordsGiven) {
                    command.Problem = QStringLiteral("--records given twice");
                    return command;
                }
                recordsGiven = true;
                plan.Records_Folder = value;
                continue;
            }
            const qsizetype equals = value.indexOf(QLatin1Char('='));
            // The first "=" divides, so "ttyS0=a=b.bin" means port "ttyS0" and file "a=b.bin". A
            // missing "=", an empty port and an empty file are all refused.
            if (equals <= 0 || equals + 1 == value.size()) {
                command.Problem = QStringLiteral("--image %1: PORT=FILE expected").arg(value);
                return command;
            }
            const QString port = value.left(equals);
            if (plan.Images.contains(port)) {
                command.Problem = QStringLiteral("--image for %1 given twice").arg(port);
                return command;
            }
            plan.Images.insert(port, value.mid(equals + 1));
            continue;
        }
        if (argument.startsWith(QLatin1Char('-')) || argument.isEmpty()) {
            command.Problem = QStringLiteral("unknown option \"%1\"").arg(argument);
            return command;
        }
        if (plan.Ports.contains(argument)) {
            command.Problem = QStringLiteral("port %1 given twice").arg(argument);
            return command;
        }
        plan.Ports << argument;
    }
    if (i == arguments.size()) {
        command.Problem = QStringLiteral("\"--\" and the seven words after it are missing");
        return command;
    }
    plan.Words = arguments.mid(i + 1);
    // Checked only now, because --image may come before the port it names.
    for (auto image = plan.Images.cbegin(); image != plan.Images.cend(); ++image) {
        if (!plan.Ports.contains(image.key())) {
            command.Problem = QStringLiteral("--image for %1, which is not among the ports").arg(image.key());
            return command;
        }
    }
    command.Problem = Problem_Of(plan);
    return command;
}

QString Batch_Usage_Text()
{
    // The number seven is spelled out here and in two messages above, so a change of WordCount
    // must reach them too.
    return QStringLiteral(
        "usage: serupdate-batch [--records DIR] [--image PORT=FILE]... PORT... --\n"
        "                       FW|NO FR|NO PW|NO PR|NO FIRMWARE_FOLDER/ PROJECT_FILE HARDWARE_TYPE\n"
        "       serupdate-batch --help|-h\n"
        "\n"
        "Updates every PORT at once, each with its own serupdate and the seven words after \"--\"\n"
        "(as serupdate takes them after its port).\n"
        "  --records DIR      the folder of the result records, one per port (PORT without /dev/,\n"
        "                     each / read as _, then .json); the current folder unless given\n"
        "  --image PORT=FILE  PORT's own configuration image in place of PROJECT_FILE; NO NO NO PR\n"
        "                     (read the configuration) needs one for every port\n"
        "\n"
        "Prints a line, led by its port, whenever a port's status, device or progress changes, and\n"
        "one summary line per port at the end. SIGINT, SIGTERM or SIGHUP stops every port's run.\n"
        "Each record is replaced before its port starts by one that says FAILED, not finished; a\n"
        "port that another program holds is not started (its record: FAILED, port busy).\n"
        "\n"
        "Exit status: 0 when every port ended OK, 1 when any did not, 2 for a command line that\n"
        "cannot be run.\n");
}
