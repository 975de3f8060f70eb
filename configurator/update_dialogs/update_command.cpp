#include "update_dialogs/update_command.h"

#include <QStringList>

QString Operation_Tokens(const Operations& operations)
{
    return QStringList{operations.Firmware ? QStringLiteral("FW") : QStringLiteral("NO"),
                       operations.Read_Firm ? QStringLiteral("FR") : QStringLiteral("NO"),
                       operations.Conf ? QStringLiteral("PW") : QStringLiteral("NO"),
                       operations.Read_Conf ? QStringLiteral("PR") : QStringLiteral("NO")}
        .join(QLatin1Char(' '));
}

namespace {

QString Quoted(const QString& path)
{
    return QLatin1Char('"') + path + QLatin1Char('"');
}

// A port path stays bare, as the updaters have always been given it, unless a blank or a tab
// would split it.
QString Port_Word(const QString& portDevice)
{
    const bool splits = portDevice.contains(QLatin1Char(' ')) || portDevice.contains(QLatin1Char('\t'));
    return splits ? Quoted(portDevice) : portDevice;
}

}  // namespace

bool Fits_Command_Word(const QString& text)
{
    return !text.contains(QLatin1Char('"'));
}

QString Serial_Parameter(const QString& portDevice, const Operations& operations, const QString& masterDir,
                         const QString& imagePath, int hardwareType)
{
    return QStringList{Port_Word(portDevice), Operation_Tokens(operations), Quoted(masterDir + QLatin1Char('/')),
                       Quoted(imagePath), QString::number(hardwareType)}
        .join(QLatin1Char(' '));
}

QString Net_Parameter(const QString& address, const Operations& operations, const QString& firmwarePath,
                      const QString& imagePath)
{
    return QStringList{address, QStringLiteral("2007"), Operation_Tokens(operations), Quoted(firmwarePath),
                       Quoted(imagePath)}
        .join(QLatin1Char(' '));
}
