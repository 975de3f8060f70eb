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

// The firmware and the project line differ only in codes 7 to 9.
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

QStringList Status_Report(const StatusCodes& codes)
{
    const auto line = [](StatusLine which, int code) {
        return Status_Caption(which) + QLatin1Char(' ') + Status_Look(which, code).Text;
    };
    return {line(StatusLine::Init, codes.Init), line(StatusLine::Firmware, codes.Firmware),
            line(StatusLine::Project, codes.Project)};
}

bool All_Phases_Ok(const StatusCodes& codes)
{
    const auto phaseOk = [](int code) { return code == PhaseCode::NotUsed || code == PhaseCode::Ok; };
    return codes.Init == InitCode::Ok && phaseOk(codes.Firmware) && phaseOk(codes.Project);
}
