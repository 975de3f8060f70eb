#include "engine/block_file.h"

#include "system_helpers/write_all.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::unique_ptr<BlockFile> BlockFile::OpenForReading(const std::string& path)
{
    // Non-blocking, so that a named pipe in the file's place cannot stall the open.
    int handle = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (handle >= 0) {
        // Only a regular file has a length to send; a folder or a device is no firmware image.
        struct stat info{};
        if (::fstat(handle, &info) != 0 || !S_ISREG(info.st_mode)) {
            ::close(handle);
            // Makes the return below give nullptr and not an object around a closed descriptor.
            handle = -1;
        }
    }
    return handle < 0 ? nullptr : std::unique_ptr<BlockFile>(new BlockFile(handle));
}

std::unique_ptr<BlockFile> BlockFile::CreateForWriting(const std::string& path)
{
    int handle = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0644);
    return handle < 0 ? nullptr : std::unique_ptr<BlockFile>(new BlockFile(handle));
}

std::unique_ptr<BlockFile> BlockFile::FromBytes(std::vector<uint8_t> bytes)
{
    std::unique_ptr<BlockFile> file(new BlockFile(-1));
    file->Ahead = std::move(bytes);
    return file;
}

BlockFile::~BlockFile()
{
    if (Handle >= 0)
        ::close(Handle);
}

int64_t BlockFile::Size() const
{
    if (Handle < 0)
        return static_cast<int64_t>(Ahead.size());
    struct stat info{};
    return ::fstat(Handle, &info) == 0 ? static_cast<int64_t>(info.st_size) : -1;
}

int BlockFile::ReadAhead()
{
    if (Handle < 0)
        return 0;  // the bytes in memory were all handed out
    constexpr size_t Piece = 64 * 1024;
    Ahead.resize(Piece);
    AheadUsed = 0;
    for (;;) {
        ssize_t n = ::read(Handle, Ahead.data(), Piece);
        if (n < 0 && errno == EINTR)
            continue;
        Ahead.resize(n > 0 ? static_cast<size_t>(n) : 0);
        return static_cast<int>(n);
    }
}

int BlockFile::ReadUpTo(uint8_t* buffer, int length)
{
    int total = 0;
    while (total < length) {
        if (AheadUsed == Ahead.size()) {
            const int n = ReadAhead();
            // A failure outweighs bytes already copied in this call; the caller gets -1 and no
            // count.
            if (n < 0)
                return -1;
            if (n == 0)
                break;
        }
        // With 100 bytes left ahead and 256 wanted, this takes 100, and after a refill the other
        // 156.
        const size_t take = std::min(Ahead.size() - AheadUsed, static_cast<size_t>(length - total));
        std::copy_n(Ahead.begin() + static_cast<std::ptrdiff_t>(AheadUsed), take, buffer + total);
        AheadUsed += take;
        total += static_cast<int>(take);
    }
    return total;
}

bool BlockFile::Append(const uint8_t* data, int length)
{
    if (Handle < 0)
        return false;
    return Write_All(Handle, reinterpret_cast<const char*>(data), static_cast<size_t>(length)).Result.Ok();
}
