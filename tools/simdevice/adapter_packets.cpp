#include "adapter_packets.h"

#include <fstream>

namespace {

// How often the timer is read again from the system's file.
constexpr std::chrono::milliseconds FileLook{20};

}  // namespace

Adapter_Packets::Adapter_Packets(std::chrono::microseconds timer, std::string timerFile)
    : Configured(timer), TimerFile(std::move(timerFile))
{
}

std::chrono::microseconds Adapter_Packets::Timer()
{
    const Clock::time_point now = Clock::now();
    if (!TimerFile.empty() && now - FileReadAt >= FileLook) {
        FileReadAt = now;
        std::ifstream in(TimerFile);
        int ms = 0;
        if (in >> ms && ms > 0)
            Configured = std::chrono::milliseconds(ms);
    }
    return Configured;
}

void Adapter_Packets::Take(char byte, Clock::time_point at)
{
    if (Waiting.empty() && LastPacket == Clock::time_point{})
        LastPacket = at;
    Waiting.push_back({byte, at});
}

// The packet goes when its 62nd byte has come or at the first run-out of the timer after its first
// byte, whichever is sooner.
Adapter_Packets::Clock::time_point Adapter_Packets::PacketTime()
{
    const Clock::duration timer = Timer();
    const Clock::time_point first = Waiting.front().At;
    const auto runOuts = (first - LastPacket) / timer + 1;
    Clock::time_point at = LastPacket + timer * runOuts;
    if (Waiting.size() >= PacketBytes)
        at = std::min(at, Waiting[PacketBytes - 1].At);
    return at;
}

std::string Adapter_Packets::HandOver(Clock::time_point now)
{
    std::string handed;
    while (!Waiting.empty()) {
        const Clock::time_point at = PacketTime();
        if (at > now)
            break;
        for (size_t n = 0; n < PacketBytes && !Waiting.empty() && Waiting.front().At <= at; ++n) {
            handed += Waiting.front().Byte;
            Waiting.pop_front();
        }
        LastPacket = at;
    }
    return handed;
}

std::optional<Adapter_Packets::Clock::time_point> Adapter_Packets::NextPacket()
{
    if (Waiting.empty())
        return std::nullopt;
    return PacketTime();
}
