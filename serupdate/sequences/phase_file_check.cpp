/*
 * Runs ordered checks on a phase's file and returns the first refusal code.
 */
#include "sequences/phase_file_check.h"

#include "sequences/status_lines.h"

#include <QFileInfo>

std::optional<int> Refused_File_Code(const QString& path, int64_t areaBytes)
{
    const QFileInfo file(path);
    if (!file.exists())
        return PhaseCode::FileNotFound;
    if (!file.isFile())
        return PhaseCode::Error;
    if (file.size() == 0)
        return PhaseCode::FileEmpty;
    // A file of exactly areaBytes still passes; one byte more is refused.
    if (file.size() > areaBytes)
        return PhaseCode::FileTooLarge;
    return std::nullopt;
}
