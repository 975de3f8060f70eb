#pragma once

// The simulated device's behaviours, by name.

#include <cstdint>
#include <optional>
#include <string>

// The ways a device may behave that the updater must live with, shared by the simulated device on
// a pseudo-terminal and the one in simulated time, under the same names.
//   strict      off: any request the boot loader can parse is served (refused ones with "??:ERR!"
//               and the like); err: only the requests the updater is meant to send are served and
//               anything else, a damaged frame too, is answered "ERR.\r"; silent: not answered
//   busy        what becomes of bytes that arrive while the device works on a request or sends an
//               answer: queue (taken in turn), lose (a request that begins then is lost whole),
//               overrun (those bytes are lost; the rest of the frame reaches the parser)
//   slow-page   the first write into each flash page since the device started, erased the memory
//               or was reset takes this much longer (a page erase)
//   flash-deaf  after acknowledging a write the device programs its flash and loses every byte
//               that arrives in this time after the acknowledgement has left (a UART overrun);
//               the rest of a frame reaches the parser
//   ack-end     what ends its acknowledgements and refusals: cr, crlf, lfcr, or none (nothing
//               after the last character)
enum class Strictness { Off, Err, Silent };
enum class Busy_Mode { Queue, Lose, Overrun };
enum class Ack_End { Cr, CrLf, LfCr, None };

struct Device_Behaviour {
    Strictness Strict = Strictness::Off;
    Busy_Mode Busy = Busy_Mode::Queue;
    // The device's time before a data reply and before an acknowledgement, where not its usual one.
    std::optional<int64_t> DataUs;
    std::optional<int64_t> AckUs;
    int64_t SlowPageUs = 0;
    uint32_t PageBytes = 1024;
    Ack_End AckEnd = Ack_End::Cr;
    int64_t FlashDeafUs = 0;
    // Sent after a reset; contains "O.K." on purpose, as an acknowledgement does.
    std::string Banner = "\r\nBOOT O.K.\r\n";
};

// The names above, for control commands and command lines; false for an unknown name.
bool Parse_Strictness(const std::string& name, Strictness& strict);
bool Parse_Busy_Mode(const std::string& name, Busy_Mode& busy);
const char* Strictness_Name(Strictness strict);
const char* Busy_Mode_Name(Busy_Mode busy);
bool Parse_Ack_End(const std::string& name, Ack_End& end);
const char* Ack_End_Name(Ack_End end);
// The bytes that end an answer so.
const char* Ack_End_Bytes(Ack_End end);
// "strict err, busy lose, data replies after 480 ms, ...", or "usual device".
std::string Describe(const Device_Behaviour& behaviour);
