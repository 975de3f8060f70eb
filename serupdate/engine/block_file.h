#pragma once

// A running transfer's file, read or appended to block by block.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The file of a running transfer: read piece by piece for a write to the device, or appended to
// block by block for a read from it. Closed when destroyed.
class BlockFile {
public:
    // nullptr when the file cannot be opened (for reading) or created/emptied (for writing).
    static std::unique_ptr<BlockFile> OpenForReading(const std::string& path);
    static std::unique_ptr<BlockFile> CreateForWriting(const std::string& path);
    // Bytes already read, handed out as a file to write would be: the run sends exactly the copy it
    // compares with and records, whatever happens to the file meanwhile.
    static std::unique_ptr<BlockFile> FromBytes(std::vector<uint8_t> bytes);
    ~BlockFile();
    BlockFile(const BlockFile&) = delete;
    BlockFile& operator=(const BlockFile&) = delete;

    // Length in bytes, -1 when the system cannot tell.
    int64_t Size() const;
    // Reads up to length bytes; the number read (0 at the end), -1 on a read failure. The file is
    // read ahead in large pieces, so that a block costs no call to the system.
    int ReadUpTo(uint8_t* buffer, int length);
    bool Append(const uint8_t* data, int length);

private:
    explicit BlockFile(int handle) : Handle(handle) {}
    // Reads the next piece into Ahead; its length, 0 at the end, -1 on a failure.
    int ReadAhead();

    int Handle;  // -1 for bytes held in memory
    std::vector<uint8_t> Ahead;  // read from the file, not yet handed out
    size_t AheadUsed = 0;
};
