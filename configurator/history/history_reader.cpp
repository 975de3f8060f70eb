#include "history/history_reader.h"

#include "history/csv_line.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint64 Chunk_Bytes = 256 * 1024;
// The bytes one piece of a scan goes through at most, so that a window stays responsive over a
// file of lines that cannot be read.
constexpr qint64 Piece_Bytes = 4 * 1024 * 1024;

QByteArrayView Without_Line_End(QByteArrayView line)
{
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

bool Blank(QByteArrayView line)
{
    return line.trimmed().isEmpty();
}

}  // namespace

History_File::History_File(const QString& path)
{
    fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat status {};
    if (fd < 0 || ::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
        return;
    // Appends hold the exclusive lock until their row is whole: the length seen under the shared
    // lock ends after a row, and the bytes before it never change.
    while (::flock(fd, LOCK_SH) != 0 && errno == EINTR) {
    }
    if (::fstat(fd, &status) == 0)
        size = status.st_size;
    ::flock(fd, LOCK_UN);

    // The header is the first line that is not blank.
    const QByteArray start = Bytes(0, std::min(size, Max_Row_Bytes));
    rowsStart = size;
    for (qsizetype lineStart = 0; lineStart < start.size();) {
        const qsizetype newline = start.indexOf('\n', lineStart);
        if (newline < 0 && start.size() < size)
            return;  // a header longer than any row: nothing can be read
        const qsizetype lineEnd = newline < 0 ? start.size() : newline + 1;
        const QByteArrayView line = Without_Line_End(QByteArrayView(start).sliced(lineStart, lineEnd - lineStart));
        lineStart = lineEnd;
        if (Blank(line))
            continue;
        const std::optional<QStringList> header = Parse_Csv_Line(line);
        if (!header)
            return;
        // Columns by the header's names, so that a file with more or fewer fields still reads.
        const QStringList fields = History_Fields();
        const QList<QString History_Record::*> members = History_Members();
        for (const QString& name : *header) {
            const qsizetype field = fields.indexOf(name);
            columns.append(field < 0 ? nullptr : members[field]);
        }
        rowsStart = lineEnd;
        return;
    }
}

bool History_File::Is_File_At(const QString& path) const
{
    struct stat own {};
    struct stat other {};
    return fd >= 0 && ::fstat(fd, &own) == 0 && ::stat(QFile::encodeName(path).constData(), &other) == 0
           && own.st_dev == other.st_dev && own.st_ino == other.st_ino;
}

History_File::~History_File()
{
    if (fd >= 0)
        ::close(fd);
}

QByteArray History_File::Bytes(qint64 offset, qint64 length) const
{
    QByteArray bytes(qsizetype(std::max<qint64>(0, std::min(length, size - offset))), Qt::Uninitialized);
    qsizetype got = 0;
    while (got < bytes.size()) {
        const ssize_t count = ::pread(fd, bytes.data() + got, size_t(bytes.size() - got), off_t(offset + got));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        got += count;
    }
    bytes.truncate(got);
    return bytes;
}

std::optional<History_Record> History_File::Record(QByteArrayView line) const
{
    const std::optional<QStringList> values = Parse_Csv_Line(line);
    if (!values)
        return std::nullopt;
    History_Record record;
    for (qsizetype column = 0; column < columns.size() && column < values->size(); ++column)
        if (columns[column])
            record.*columns[column] = (*values)[column];
    if (record.Verdict.isEmpty())
        return std::nullopt;
    return record;
}

std::optional<History_Record> History_File::Record(History_Row row) const
{
    const QByteArray line = Bytes(row.Offset, row.Length);
    if (line.size() != row.Length)
        return std::nullopt;
    return Record(line);
}

History_Scan::History_Scan(const History_File& file) : file(file), cursor(file.Size()) {}

QList<History_Entry> History_Scan::Older(int count)
{
    QList<History_Entry> entries;
    const qint64 pieceEnd = cursor;
    while (entries.size() < count && !At_Start() && pieceEnd - cursor < Piece_Bytes) {
        const qint64 end = cursor;
        const qint64 start = Line_Start(end);
        cursor = start;
        if (end - start > Max_Row_Bytes + 2)
            continue;
        const QByteArray line = Line(start, end - start);
        const QByteArrayView text = Without_Line_End(line);
        if (Blank(text))
            continue;
        if (std::optional<History_Record> record = file.Record(text))
            entries.append({{start, text.size()}, std::move(*record)});
    }
    return entries;
}

// The start of the line that ends at `end` (just past its line feed, or at the file's end).
qint64 History_Scan::Line_Start(qint64 end)
{
    qint64 before = end - 1;  // the line's own line feed is not its start
    while (before > file.Rows_Start()) {
        if (before <= chunkStart || before > chunkStart + chunk.size()) {
            chunkStart = std::max(file.Rows_Start(), before - Chunk_Bytes);
            chunk = file.Bytes(chunkStart, before - chunkStart);
            if (chunk.size() != before - chunkStart)
                return file.Rows_Start();  // cut short since: nothing more to read
        }
        const qsizetype length = qsizetype(before - chunkStart);
        const QByteArrayView searched = QByteArrayView(chunk).first(length);
        const qsizetype at = searched.lastIndexOf('\n');
        if (at >= 0)
            return chunkStart + at + 1;
        before = chunkStart;
    }
    return file.Rows_Start();
}

QByteArray History_Scan::Line(qint64 offset, qint64 length)
{
    if (offset >= chunkStart && offset + length <= chunkStart + chunk.size())
        return chunk.mid(qsizetype(offset - chunkStart), qsizetype(length));
    return file.Bytes(offset, length);
}
