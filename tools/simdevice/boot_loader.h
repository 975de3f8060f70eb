#pragma once

#include "device_memory.h"

#include <cstdint>
#include <fstream>
#include <string>

// The boot loader's side of the link: takes one request frame (without its carriage return),
// carries it out on the memories and gives the answer the device sends back.
class Boot_Loader {
public:
    explicit Boot_Loader(Device_Memory& memory) : Memory(memory) {}

    struct Answer {
        std::string Bytes;
        bool IsData = false;  // a data reply (hex digits and checksum), not an acknowledgement
    };
    // A corrupt write stores the data with one byte changed but acknowledges it as good.
    Answer Handle(const std::string& frame, bool corruptWrite);

    // Appends the head of every request (selector, address, command, count: 14 digits) to path.
    bool StartLog(const std::string& path);

    struct Counts {
        int Requests = 0;
        int Writes = 0;
        int Reads = 0;
        int Erases = 0;
        int Refused = 0;
    };
    const Counts& Counted() const { return Count; }

private:
    Answer Write(int selector, uint32_t address, uint32_t length, const std::string& frame, bool corrupt);
    Answer Read(int selector, uint32_t address, uint32_t length);
    Answer Erase(int selector);

    Device_Memory& Memory;
    std::ofstream Log;
    Counts Count;
};
