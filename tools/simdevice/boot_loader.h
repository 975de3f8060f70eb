#pragma once

// The simulated boot loader: one request carried out on the memories, and its answer.

#include "device_behaviour.h"
#include "device_memory.h"

#include <cstdint>
#include <fstream>
#include <set>
#include <string>

// The boot loader's side of the link: takes one request frame (without its carriage return),
// carries it out on the memories and gives the answer the device sends back.
class Boot_Loader {
public:
    explicit Boot_Loader(Device_Memory& memory) : Memory(memory) {}

    struct Answer {
        std::string Bytes;
        bool IsData = false;  // a data reply (hex digits and checksum), not an acknowledgement
        bool Silent = false;  // nothing is sent: a strict device ignores the request
        int64_t ExtraUs = 0;  // the device's time beyond its usual one: a flash page erased
        bool Written = false; // a write was carried out: the flash is programmed after its answer
    };
    // A corrupt write stores the data with one byte changed but acknowledges it as good.
    Answer Handle(const std::string& frame, bool corruptWrite);

    void SetStrict(Strictness strict) { Strict = strict; }
    void SetAckEnd(Ack_End end) { AckEnd = end; }
    // The first write into each page of pageBytes takes extraUs more, until the next Restart or
    // erase of its memory; 0 switches it off.
    void SetSlowPages(int64_t extraUs, uint32_t pageBytes);
    // After a reset the device no longer knows which pages it has erased.
    void Restart() { Erased.clear(); }
    // Blanks a memory, as the erase request does.
    void Blank(int selector);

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
    Answer Refuse(Answer lenient);
    std::string Ack(const char* command, bool ok) const;
    int64_t PageTime(int selector, uint32_t address, uint32_t length);

    Device_Memory& Memory;
    Strictness Strict = Strictness::Off;
    Ack_End AckEnd = Ack_End::Cr;
    int64_t SlowPageUs = 0;
    uint32_t PageBytes = 1024;
    std::set<std::pair<int, uint32_t>> Erased;  // (selector, page) written since the last Restart
    std::ofstream Log;
    Counts Count;
};
