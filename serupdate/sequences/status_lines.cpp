/*
 * Turns the numeric codes of the three status lines into words, colours and text reports. There
 * are two views: the live one looks a code up directly, and the ended-run one first replaces
 * waiting and in-progress codes, then falls back to the live one. Both reports go through one
 * builder that takes the view as a function pointer, so captions and line order cannot differ
 * between them. No state is kept; callers pass the codes in.
 */
#include "sequences/status_lines.h"

namespace {

QString Word(const char* word)
{
    return QString::fromLatin1(word);
}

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
    case InitCode::Waiting: return {Word(Status_Word::Waiting), Black};
    case InitCode::Ok: return {Word(Status_Word::Ok), Lime};
    case InitCode::DeviceNotFound: return {Word(Status_Word::Device_Not_Found), Red};
    case InitCode::Protection: return {Word(Status_Word::Protection), Red};
    default: return {Word(Status_Word::Error), Grey};
    }
}

// The firmware and the project line differ only in the codes that name their file or area.
StatusLook Phase_Look(bool firmware, int code)
{
    switch (code) {
    case PhaseCode::NotUsed: return {Word(Status_Word::Not_Used), Grey};
    case PhaseCode::Waiting: return {Word(Status_Word::Waiting), Black};
    case PhaseCode::Ok: return {Word(Status_Word::Ok), Lime};
    case PhaseCode::WriteInProgress: return {Word(Status_Word::Write_In_Progress), Green};
    case PhaseCode::ReadInProgress: return {Word(Status_Word::Read_In_Progress), Blue};
    case PhaseCode::Error: return {Word(Status_Word::Error), Red};
    case PhaseCode::ErrorAfterRead: return {Word(Status_Word::Error_After_Read), Red};
    case PhaseCode::FileNotFound:
        return {firmware ? Word(Status_Word::Firmware_Not_Found) : Word(Status_Word::Project_Not_Found), Red};
    case PhaseCode::FirmwareProtection:
        // The protection codes depend on the line. Code 8 is a red protection on the firmware line
        // but a yellow erase-memory word on the project line; code 9 is a grey error on the
        // firmware line and a red protection on the project line.
        return firmware ? StatusLook{Word(Status_Word::Protection), Red} : StatusLook{Word(Status_Word::Erase_Memory), Yellow};
    case PhaseCode::ProjectProtection:
        return firmware ? StatusLook{Word(Status_Word::Error), Grey} : StatusLook{Word(Status_Word::Protection), Red};
    case PhaseCode::FileEmpty:
        return {firmware ? Word(Status_Word::Firmware_Empty) : Word(Status_Word::Project_Empty), Red};
    case PhaseCode::FileTooLarge:
        return {firmware ? Word(Status_Word::Firmware_Too_Large) : Word(Status_Word::Project_Too_Large), Red};
    default: return {Word(Status_Word::Error), Grey};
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
    // Reached only if the line holds a value outside the enum; -1 matches no init code, so this
    // gives the grey error.
    return Init_Look(-1);
}

QString Status_Caption(StatusLine line)
{
    // A string view need not end in a null character, so its length is passed along.
    const std::string_view caption = Status_Line_Caption(line);
    return QString::fromLatin1(caption.data(), qsizetype(caption.size()));
}

namespace {

QStringList Report(const StatusCodes& codes, QString (*word)(StatusLine, int))
{
    const auto line = [word](StatusLine which, int code) {
        return QString::fromStdString(Status_Line_Text(which, word(which, code).toStdString()));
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
    // The two code sets overlap, so the line has to be looked at first: 1 is Ok on the init line
    // but Waiting on the others, and 0 is Waiting on init but NotUsed elsewhere.
    const bool waiting = line == StatusLine::Init ? code == InitCode::Waiting : code == PhaseCode::Waiting;
    // The init line is left out because its code 3 is Protection, the same number as
    // WriteInProgress.
    const bool running
        = line != StatusLine::Init && (code == PhaseCode::WriteInProgress || code == PhaseCode::ReadInProgress);
    if (waiting)
        return {Word(Status_Word::Not_Run), Grey};
    if (running)
        return {Word(Status_Word::Interrupted), Red};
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
    // A phase still waiting or in progress counts as not ok, while init Ok with both phases unused
    // gives true.
    const auto phaseOk = [](int code) { return code == PhaseCode::NotUsed || code == PhaseCode::Ok; };
    return codes.Init == InitCode::Ok && phaseOk(codes.Firmware) && phaseOk(codes.Project);
}
