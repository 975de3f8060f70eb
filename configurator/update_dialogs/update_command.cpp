/*
 * Assembles the parameter strings for serupdate and netupdate from paths, operation flags and
 * fixed words. Both builders hand their raw paths and finished words to one helper, which checks
 * the paths first and joins the words with blanks only if each path passes. The order of the words
 * is the updater's parameter order, so a word added or dropped moves the ones after it.
 */
#include "update_dialogs/update_command.h"

#include "exchange/operation_words.h"

#include <QStringList>

QString Operation_Tokens(const Operations& operations)
{
    return QString::fromStdString(
        Operation_Words({operations.Firmware, operations.Read_Firm, operations.Conf, operations.Read_Conf}));
}

Operations Serial_Update_Operations(const Operations& ticked)
{
    // Ticks of firmware on, its read-back off, configuration off and its read-back on come out as
    // on, on, off, off.
    return {ticked.Firmware, ticked.Firmware, ticked.Conf, ticked.Conf};
}

namespace {

QString Quoted(const QString& path)
{
    // Nothing is escaped here: a path with a double quote inside would end its word early, which
    // is why Command_Of refuses such paths.
    return QLatin1Char('"') + path + QLatin1Char('"');
}

// A port path stays bare, as the updaters have always been given it, unless a blank or a tab
// would split it.
QString Port_Word(const QString& portDevice)
{
    const bool splits = portDevice.contains(QLatin1Char(' ')) || portDevice.contains(QLatin1Char('\t'));
    return splits ? Quoted(portDevice) : portDevice;
}

// The command of `words`, unless one of `paths` cannot be carried.
Updater_Command Command_Of(const QStringList& paths, const QStringList& words)
{
    // Paths are tried in the order given, so with two unfit ones the earlier is reported.
    for (const QString& path : paths) {
        if (const Word_Fault fault = Command_Word_Fault(path); fault != Word_Fault::None)
            return {.Parameter = {}, .Unfit_Path = path, .Fault = fault};
    }
    return {.Parameter = words.join(QLatin1Char(' '))};
}

}  // namespace

Word_Fault Command_Word_Fault(const QString& path)
{
    if (path.isEmpty())
        return Word_Fault::Empty;
    if (path.contains(QLatin1Char('"')))
        return Word_Fault::Double_Quote;
    if (path.contains(QChar(0)))
        return Word_Fault::Nul_Character;
    return Word_Fault::None;
}

Updater_Command Serial_Parameter(const QString& portDevice, const Operations& operations, const QString& masterDir,
                                 const QString& imagePath, int hardwareType)
{
    // The folder is checked without its slash; with "/" already added, an empty folder would pass
    // as the root directory.
    return Command_Of({portDevice, masterDir, imagePath},
                      {Port_Word(portDevice), Operation_Tokens(operations), Quoted(masterDir + QLatin1Char('/')),
                       Quoted(imagePath), QString::number(hardwareType)});
}

Updater_Command Net_Parameter(const QString& address, const Operations& operations, const QString& firmwarePath,
                              const QString& imagePath)
{
    return Command_Of({address, firmwarePath, imagePath},
                      {address, QStringLiteral("2007"), Operation_Tokens(operations), Quoted(firmwarePath),
                       Quoted(imagePath)});
}
