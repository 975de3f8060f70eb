/*
 * Computes SHA-256 digests as hex text with nettle, from memory or from a file. Both ways feed one
 * context and finish in the same hex step. The file way opens the path, checks the open descriptor
 * for a regular file, then reads it in pieces to its end.
 */
#include "system_helpers/sha256.h"

#include <nettle/sha2.h>

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string Hex_Of(sha256_ctx& hash)
{
    uint8_t digest[SHA256_DIGEST_SIZE];
    sha256_digest(&hash, sizeof digest, digest);
    constexpr char Digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(2 * sizeof digest);
    for (const uint8_t byte : digest) {
        // High half first, so 0x5A adds '5' and then 'a'.
        hex += Digits[byte >> 4];
        hex += Digits[byte & 0x0F];
    }
    return hex;
}

// Hashes what is left to read on `fd`.
System_Value<std::string> Hash_Of_Descriptor(int fd)
{
    sha256_ctx hash;
    sha256_init(&hash);
    uint8_t piece[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, piece, sizeof piece);
        // A signal came before any byte was read; the hash so far still stands, so the read is
        // tried again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return {.Value = {}, .Result = System_Result::Last_Error()};
        if (n == 0)
            return {.Value = Hex_Of(hash), .Result = {}};
        sha256_update(&hash, static_cast<size_t>(n), piece);
    }
}

}  // namespace

std::string Sha256_Hex(const void* data, size_t size)
{
    sha256_ctx hash;
    sha256_init(&hash);
    sha256_update(&hash, size, static_cast<const uint8_t*>(data));
    return Hex_Of(hash);
}

System_Value<std::string> Sha256_Of_File(const std::string& path)
{
    // Not blocking, so that opening a pipe that nobody writes does not wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return {.Value = {}, .Result = System_Result::Last_Error()};
    struct stat info {};
    System_Value<std::string> hashed;
    // Asked of the descriptor, not the path, so that the file checked is the file read even if the
    // path is replaced meanwhile.
    if (::fstat(fd, &info) != 0)
        hashed.Result = System_Result::Last_Error();
    else if (!S_ISREG(info.st_mode))
        hashed.Result = System_Result::Error(S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
    else
        hashed = Hash_Of_Descriptor(fd);
    ::close(fd);  // opened for reading only: its close has nothing left to lose
    return hashed;
}
