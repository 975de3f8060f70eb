#include "sequences/status_lines.h"

namespace {

const QColor Black(0, 0, 0);
const QColor Lime(0, 255, 0);
const QColor Red(255, 0, 0);
const QColor Grey(128, 128, 128);
const QColor Green(0, 128, 0);
const QColor Blue(0, 0, 255);
const QColor Yellow(255, 255, 0);

StatusLook Init_Look(int code)
{
    switch (code) {
    case InitCode::Waiting: return {QStringLiteral("Waiting..."), Black};
    case InitCode::Ok: return {QStringLiteral("OK"), Lime};
    case InitCode::DeviceNotFound: return {QStringLiteral("Device Not Found"), Red};
    case InitCode::Protection: return {QStringLiteral("PROTECTION"), Red};
    default: return {QStringLiteral("Error"), Grey};
    }
}

// The firmware and the project line differ only in the codes that name their file or area.
StatusLook Phase_Look(bool firmware, int code)
{
    switch (code) {
    case PhaseCode::NotUsed: return {QStringLiteral("Not Used"), Grey};
    case PhaseCode::Waiting: return {QStringLiteral("Waiting..."), Black};
    case PhaseCode::Ok: return {QStringLiteral("OK"), Lime};
    case PhaseCode::WriteInProgress: return {QStringLiteral("Write in Progress..."), Green};
    case PhaseCode::ReadInProgress: return {QStringLiteral("Read in Progress..."), Blue};
    case PhaseCode::Error: return {QStringLiteral("Error"), Red};
    case PhaseCode::ErrorAfterRead: return {QStringLiteral("Error After Read"), Red};
    case PhaseCode::FileNotFound:
        return {firmware ? QStringLiteral("File Firmware not found") : QStringLiteral("File Project not found"), Red};
    case PhaseCode::FirmwareProtection:
        return firmware ? StatusLook{QStringLiteral("PROTECTION"), Red} : StatusLook{QStringLiteral("Erase Memory"), Yellow};
    case PhaseCode::ProjectProtection:
        return firmware ? StatusLook{QStringLiteral("Error"), Grey} : StatusLook{QStringLiteral("PROTECTION"), Red};
    case PhaseCode::FileEmpty:
        return {firmware ? QStringLiteral("File Firmware empty") : QStringLiteral("File Project empty"), Red};
    case PhaseCode::FileTooLarge:
        return {firmware ? QStringLiteral("File Firmware too large") : QStringLiteral("File Project too large"), Red};
    default: return {QStringLiteral("Error"), Grey};
    }
}

}  // namespace

StatusLook Status_Look(StatusLine line, int code)
{
    switch (line) {
    case StatusLine::Init: return Init_Look(code);
    case StatusLine::Firmware: return Phase_Look(true, code);
    case StatusLine::Project: return Phase_Look(false, code);
    }
    return Init_Look(-1);
}

QString Status_Caption(StatusLine line)
{
    switch (line) {
    case StatusLine::Init: return QStringLiteral("INIT :");
    case StatusLine::Firmware: return QStringLiteral("FIRMWARE :");
    case StatusLine::Project: return QStringLiteral("PROJECT :");
    }
    return QString();
}

namespace {

QStringList Report(const StatusCodes& codes, QString (*word)(StatusLine, int))
{
    const auto line = [word](StatusLine which, int code) {
        return Status_Caption(which) + QLatin1Char(' ') + word(which, code);
    };
    return {line(StatusLine::Init, codes.Init), line(StatusLine::Firmware, codes.Firmware),
            line(StatusLine::Project, codes.Project)};
}

QString Shown_Word(StatusLine line, int code)
{
    return Status_Look(line, code).Text;
}

QString Result_Word(StatusLine line, int code)
{
    return Result_Look(line, code).Text;
}

}  // namespace

StatusLook Result_Look(StatusLine line, int code)
{
    const bool waiting = line == StatusLine::Init ? code == InitCode::Waiting : code == PhaseCode::Waiting;
    const bool running
        = line != StatusLine::Init && (code == PhaseCode::WriteInProgress || code == PhaseCode::ReadInProgress);
    if (waiting)
        return {QStringLiteral("Not Run"), Grey};
    if (running)
        return {QStringLiteral("Interrupted"), Red};
    return Status_Look(line, code);
}

QStringList Status_Report(const StatusCodes& codes)
{
    return Report(codes, Shown_Word);
}

QStringList Result_Report(const StatusCodes& codes)
{
    return Report(codes, Result_Word);
}

bool All_Phases_Ok(const StatusCodes& codes)
{
    const auto phaseOk = [](int code) { return code == PhaseCode::NotUsed || code == PhaseCode::Ok; };
    return codes.Init == InitCode::Ok && phaseOk(codes.Firmware) && phaseOk(codes.Project);
}
