#include "sequences/phase_file_check.h"

#include "sequences/status_lines.h"

#include "engine/block_file.h"

#include <QFile>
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

std::optional<std::vector<uint8_t>> Read_Phase_File(const QString& path, int64_t areaBytes)
{
    const std::unique_ptr<BlockFile> file = BlockFile::OpenForReading(QFile::encodeName(path).toStdString());
    if (!file)
        return std::nullopt;
    // One byte beyond the area tells a file that has grown past it since it was looked at.
    std::vector<uint8_t> bytes(static_cast<size_t>(areaBytes) + 1);
    const int length = file->ReadUpTo(bytes.data(), static_cast<int>(bytes.size()));
    if (length < 0 || length > areaBytes)
        return std::nullopt;
    bytes.resize(static_cast<size_t>(length));
    return bytes;
}
