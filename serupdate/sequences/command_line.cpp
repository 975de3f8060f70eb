#include "sequences/command_line.h"

#include "exchange/operation_words.h"
#include "link/link_trace.h"
#include "system/path_text.h"

#include <optional>

namespace {

constexpr int ParameterCount = 8;

QString Parameter(const QStringList& parameters, int position)
{
    // Positions count from 1: position 8 reads index 7, and a position past the end gives empty
    // text.
    return position <= parameters.size() ? parameters.at(position - 1) : QString();
}

bool Asks_For(const QStringList& parameters, int position, Operation operation)
{
    return Read_Operation_Word(operation, Parameter(parameters, position).toStdString()).value_or(false);
}

// A parameter as the message quotes it: control characters escaped, a long one cut.
QString Quoted(const QString& parameter)
{
    const QByteArray bytes = Path_Bytes(parameter);
    return QLatin1Char('"') + QString::fromStdString(LinkTrace::Shown(bytes.constData(), int(bytes.size()), 40))
           + QLatin1Char('"');
}

struct Place {
    const char* Name;
    std::optional<Operation> Operation_Place{};  // takes the operation's word or "NO"
    QStringList Words{};  // the words another place takes; empty: any text but the empty one
    bool Utf8 = false;    // a path that must be valid UTF-8
};

const Place Places[ParameterCount] = {
    {"PORT"},
    {"FW|NO", Operation::Firmware_Write},
    {"FR|NO", Operation::Firmware_Read},
    {"PW|NO", Operation::Project_Write},
    {"PR|NO", Operation::Project_Read},
    {"FIRMWARE_FOLDER/", std::nullopt, {}, true},
    {"PROJECT_FILE", std::nullopt, {}, true},
    {"HARDWARE_TYPE", std::nullopt, {QStringLiteral("0"), QStringLiteral("1")}},
};

QStringList Words_Of(const Place& place)
{
    if (!place.Operation_Place)
        return place.Words;
    const std::string_view word = Operation_Word(*place.Operation_Place);
    return {QString::fromLatin1(word.data(), qsizetype(word.size())), QString::fromLatin1(Operation_Off)};
}

bool Takes(const Place& place, const QString& parameter)
{
    if (place.Operation_Place)
        return Read_Operation_Word(*place.Operation_Place, parameter.toStdString()).has_value();
    return place.Words.isEmpty() || place.Words.contains(parameter);
}

}  // namespace

QString Parameter_Problem(const QStringList& parameters)
{
    if (parameters.isEmpty())
        return {};
    if (parameters.size() < ParameterCount)
        return QStringLiteral("parameter %1 (%2) is missing: %3 of the eight given")
            .arg(parameters.size() + 1)
            .arg(QLatin1String(Places[parameters.size()].Name))
            .arg(parameters.size());
    if (parameters.size() > ParameterCount)
        return QStringLiteral("%1 parameters given, eight expected (the first one too many is %2; a path "
                              "with blanks goes in double quotes)")
            .arg(parameters.size())
            .arg(Quoted(parameters.at(ParameterCount)));
    for (int i = 0; i < ParameterCount; ++i) {
        const Place& place = Places[i];
        const QString& parameter = parameters.at(i);
        const QString name = QStringLiteral("parameter %1 (%2)").arg(i + 1).arg(QLatin1String(place.Name));
        if (parameter.isEmpty())
            return name + QStringLiteral(" is empty");
        if (place.Utf8 && !Is_Utf8_Path(parameter))
            return name + QStringLiteral(" is %1: it must be valid UTF-8").arg(Quoted(parameter));
        if (!Takes(place, parameter))
            return name + QStringLiteral(" is %1: it must be \"%2\"")
                              .arg(Quoted(parameter), Words_Of(place).join(QStringLiteral("\" or \"")));
    }
    return {};
}

UpdateParameters Parse_Parameters(const QStringList& parameters)
{
    UpdateParameters result;
    result.Given = !parameters.isEmpty();
    result.PortName = Path_Bytes(Parameter(parameters, 1));
    result.FirmwareWrite = Asks_For(parameters, 2, Operation::Firmware_Write);
    result.FirmwareReadBack = Asks_For(parameters, 3, Operation::Firmware_Read);
    result.ProjectWrite = Asks_For(parameters, 4, Operation::Project_Write);
    result.ProjectReadBack = Asks_For(parameters, 5, Operation::Project_Read);
    result.FirmwareFolder = Parameter(parameters, 6);
    result.ProjectFile = Parameter(parameters, 7);
    result.HardwareXL = Parameter(parameters, 8) == QLatin1String("1");
    return result;
}

QString Operation_Tokens(const UpdateParameters& parameters)
{
    return QString::fromStdString(Operation_Words(
        {parameters.FirmwareWrite, parameters.FirmwareReadBack, parameters.ProjectWrite, parameters.ProjectReadBack}));
}

StartMode Choose_Mode(UpdateParameters& parameters)
{
    // This test must come before the clearing below, which would drop a read-back without its
    // write and so lose this mode. "NO FR NO PR" does not match here, loses both flags and ends as
    // NothingToDo.
    if (parameters.ProjectReadBack && !parameters.FirmwareWrite && !parameters.FirmwareReadBack
        && !parameters.ProjectWrite)
        return StartMode::ReadOnly;

    parameters.FirmwareReadBack = parameters.FirmwareReadBack && parameters.FirmwareWrite;
    parameters.ProjectReadBack = parameters.ProjectReadBack && parameters.ProjectWrite;

    // An empty list has no write flag either; only Given tells it from "NO NO NO NO".
    if (!parameters.Given)
        return StartMode::Service;
    if (parameters.FirmwareWrite || parameters.ProjectWrite)
        return StartMode::Write;
    return StartMode::NothingToDo;
}
