// serupdate's check and reading of its eight positional parameters and its choice of mode. Input: the
// parameters as UTF-8, separated by NUL bytes, as they arrive in the program's argument vector.
#include "sequences/command_line.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A parameter equals a token when its bytes, ASCII letters upper-cased, are the token's bytes.
bool Is_Token(const std::vector<std::string>& parameters, size_t position, const std::string& token)
{
    if (position > parameters.size())
        return token.empty();
    std::string upper = parameters[position - 1];
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return upper == token;
}

// A command line may run exactly when it has no parameter, or all eight, none of them empty, each
// operation place holding its token or "NO" and the hardware type reading "0" or "1".
bool Runnable(const std::vector<std::string>& parameters)
{
    if (parameters.empty())
        return true;
    if (parameters.size() != 8)
        return false;
    if (std::any_of(parameters.begin(), parameters.end(), [](const std::string& p) { return p.empty(); }))
        return false;
    const char* const tokens[] = {"FW", "FR", "PW", "PR"};
    for (size_t i = 0; i < 4; ++i)
        if (!Is_Token(parameters, i + 2, tokens[i]) && !Is_Token(parameters, i + 2, "NO"))
            return false;
    return parameters[7] == "0" || parameters[7] == "1";
}

QString Text_At(const QStringList& parameters, qsizetype position)
{
    return position <= parameters.size() ? parameters[position - 1] : QString();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> bytes;
    for (size_t begin = 0; !input.empty() && begin <= input.size();) {
        const size_t end = std::min(input.find('\0', begin), input.size());
        bytes.push_back(input.substr(begin, end - begin));
        begin = end + 1;
    }
    QStringList parameters;
    for (const std::string& parameter : bytes)
        parameters << QString::fromUtf8(parameter.data(), static_cast<qsizetype>(parameter.size()));
    // The comparison above works on bytes: it holds only where the text survived the decoding.
    for (size_t i = 0; i < bytes.size(); ++i)
        if (parameters[static_cast<qsizetype>(i)].toUtf8().toStdString() != bytes[i])
            return 0;

    if (Parameter_Problem(parameters).isEmpty() != Runnable(bytes))
        std::abort();

    UpdateParameters read = Parse_Parameters(parameters);
    if (read.Given != !parameters.isEmpty() || read.PortName != Text_At(parameters, 1)
        || read.FirmwareFolder != Text_At(parameters, 6) || read.ProjectFile != Text_At(parameters, 7)
        || read.FirmwareWrite != Is_Token(bytes, 2, "FW") || read.FirmwareReadBack != Is_Token(bytes, 3, "FR")
        || read.ProjectWrite != Is_Token(bytes, 4, "PW") || read.ProjectReadBack != Is_Token(bytes, 5, "PR")
        || read.HardwareXL != Is_Token(bytes, 8, "1"))
        std::abort();

    const UpdateParameters before = read;
    const StartMode mode = Choose_Mode(read);
    const bool readOnly = before.ProjectReadBack && !before.FirmwareWrite && !before.FirmwareReadBack && !before.ProjectWrite;
    const bool anyWrite = before.FirmwareWrite || before.ProjectWrite;
    StartMode expected = StartMode::NothingToDo;
    if (readOnly)
        expected = StartMode::ReadOnly;
    else if (!before.Given)
        expected = StartMode::Service;
    else if (anyWrite)
        expected = StartMode::Write;
    if (mode != expected)
        std::abort();
    // A read-back never stays on without its write, except in the read-only mode.
    if (mode != StartMode::ReadOnly
        && ((read.FirmwareReadBack && !read.FirmwareWrite) || (read.ProjectReadBack && !read.ProjectWrite)))
        std::abort();
    if (read.FirmwareWrite != before.FirmwareWrite || read.ProjectWrite != before.ProjectWrite
        || read.PortName != before.PortName || read.ProjectFile != before.ProjectFile)
        std::abort();
    return 0;
}
