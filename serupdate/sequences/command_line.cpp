#include "sequences/command_line.h"

namespace {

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

}  // namespace

UpdateParameters Parse_Parameters(const QStringList& parameters)
{
    UpdateParameters result;
    result.Given = !parameters.isEmpty();
    result.PortName = Parameter(parameters, 1);
    result.FirmwareWrite = Token_Is(parameters, 2, "FW");
    result.FirmwareReadBack = Token_Is(parameters, 3, "FR");
    result.ProjectWrite = Token_Is(parameters, 4, "PW");
    result.ProjectReadBack = Token_Is(parameters, 5, "PR");
    result.FirmwareFolder = Parameter(parameters, 6);
    result.ProjectFile = Parameter(parameters, 7);
    result.HardwareXL = Token_Is(parameters, 8, "1");
    return result;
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
