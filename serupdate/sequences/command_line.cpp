#include "sequences/command_line.h"

#include "link/link_trace.h"
#include "system/path_text.h"

namespace {

constexpr int ParameterCount = 8;

// Only ASCII letters are upper-cased: a token must match byte for byte after that.
QString Ascii_Upper(const QString& text)
{
    QString upper = text;
    for (QChar& c : upper) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    }
    return upper;
}

QString Parameter(const QStringList& parameters, int position)
{
    return position <= parameters.size() ? parameters.at(position - 1) : QString();
}

bool Token_Is(const QStringList& parameters, int position, const char* token)
{
    return Ascii_Upper(Parameter(parameters, position)) == QLatin1String(token);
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
    QStringList Words;  // the words it takes, upper-cased; empty: any text but the empty one
    bool Utf8 = false;  // a path that must be valid UTF-8
};

const Place Places[ParameterCount] = {
    {"PORT", {}},
    {"FW|NO", {QStringLiteral("FW"), QStringLiteral("NO")}},
    {"FR|NO", {QStringLiteral("FR"), QStringLiteral("NO")}},
    {"PW|NO", {QStringLiteral("PW"), QStringLiteral("NO")}},
    {"PR|NO", {QStringLiteral("PR"), QStringLiteral("NO")}},
    {"FIRMWARE_FOLDER/", {}, true},
    {"PROJECT_FILE", {}, true},
    {"HARDWARE_TYPE", {QStringLiteral("0"), QStringLiteral("1")}},
};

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
        if (!place.Words.isEmpty() && !place.Words.contains(Ascii_Upper(parameter)))
            return name + QStringLiteral(" is %1: it must be \"%2\"")
                              .arg(Quoted(parameter), place.Words.join(QStringLiteral("\" or \"")));
    }
    return {};
}

UpdateParameters Parse_Parameters(const QStringList& parameters)
{
    UpdateParameters result;
    result.Given = !parameters.isEmpty();
    result.PortName = Path_Bytes(Parameter(parameters, 1));
    result.FirmwareWrite = Token_Is(parameters, 2, "FW");
    result.FirmwareReadBack = Token_Is(parameters, 3, "FR");
    result.ProjectWrite = Token_Is(parameters, 4, "PW");
    result.ProjectReadBack = Token_Is(parameters, 5, "PR");
    result.FirmwareFolder = Parameter(parameters, 6);
    result.ProjectFile = Parameter(parameters, 7);
    result.HardwareXL = Token_Is(parameters, 8, "1");
    return result;
}

QString Operation_Tokens(const UpdateParameters& parameters)
{
    return QStringList{parameters.FirmwareWrite ? QStringLiteral("FW") : QStringLiteral("NO"),
                       parameters.FirmwareReadBack ? QStringLiteral("FR") : QStringLiteral("NO"),
                       parameters.ProjectWrite ? QStringLiteral("PW") : QStringLiteral("NO"),
                       parameters.ProjectReadBack ? QStringLiteral("PR") : QStringLiteral("NO")}
        .join(QLatin1Char(' '));
}

StartMode Choose_Mode(UpdateParameters& parameters)
{
    if (parameters.ProjectReadBack && !parameters.FirmwareWrite && !parameters.FirmwareReadBack
        && !parameters.ProjectWrite)
        return StartMode::ReadOnly;

    parameters.FirmwareReadBack = parameters.FirmwareReadBack && parameters.FirmwareWrite;
    parameters.ProjectReadBack = parameters.ProjectReadBack && parameters.ProjectWrite;

    if (!parameters.Given)
        return StartMode::Service;
    if (parameters.FirmwareWrite || parameters.ProjectWrite)
        return StartMode::Write;
    return StartMode::NothingToDo;
}
