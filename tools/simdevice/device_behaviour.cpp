/*
 * Translates behaviour settings between their enumerations and the words used in commands, and
 * sums up a whole set of them as text. Everything rests on position: parsing searches a table and
 * casts the index found, while printing indexes the same table with the enumerator. Describe
 * builds on the printing half and mentions only settings that differ from the struct's defaults.
 */
#include "device_behaviour.h"

#include <cstddef>

namespace {

// In the order of the enumerations.
constexpr const char* Strictness_Names[] = {"off", "err", "silent"};
constexpr const char* Busy_Mode_Names[] = {"queue", "lose", "overrun"};
constexpr const char* Ack_End_Names[] = {"cr", "crlf", "lfcr", "none"};
// Must stay parallel to Ack_End_Names: index 1 is "crlf" there and CR LF here.
constexpr const char* Ack_End_Texts[] = {"\r", "\r\n", "\n\r", ""};

// N is deduced from the table, so the loop bound follows its length. Matching is exact, and kind
// keeps its old value when no name fits.
template <class Kind, size_t N>
bool Parse_Name(const std::string& name, const char* const (&names)[N], Kind& kind)
{
    for (size_t i = 0; i < N; ++i)
        if (name == names[i]) {
            kind = static_cast<Kind>(i);
            return true;
        }
    return false;
}

}  // namespace

bool Parse_Strictness(const std::string& name, Strictness& strict)
{
    return Parse_Name(name, Strictness_Names, strict);
}

bool Parse_Busy_Mode(const std::string& name, Busy_Mode& busy)
{
    return Parse_Name(name, Busy_Mode_Names, busy);
}

const char* Strictness_Name(Strictness strict)
{
    return Strictness_Names[static_cast<size_t>(strict)];
}

const char* Busy_Mode_Name(Busy_Mode busy)
{
    return Busy_Mode_Names[static_cast<size_t>(busy)];
}

bool Parse_Ack_End(const std::string& name, Ack_End& end)
{
    return Parse_Name(name, Ack_End_Names, end);
}

const char* Ack_End_Name(Ack_End end)
{
    return Ack_End_Names[static_cast<size_t>(end)];
}

const char* Ack_End_Bytes(Ack_End end)
{
    return Ack_End_Texts[static_cast<size_t>(end)];
}

std::string Describe(const Device_Behaviour& behaviour)
{
    std::string text;
    auto add = [&text](const std::string& part) { text += (text.empty() ? "" : ", ") + part; };
    if (behaviour.Strict != Strictness::Off)
        add(std::string("strict ") + Strictness_Name(behaviour.Strict));
    if (behaviour.Busy != Busy_Mode::Queue)
        add(std::string("busy ") + Busy_Mode_Name(behaviour.Busy));
    // Only presence is tested, so a delay set to 0 is still listed. Integer division drops the
    // fraction: 2500 reads as 2 ms.
    if (behaviour.DataUs)
        add("data replies after " + std::to_string(*behaviour.DataUs / 1000) + " ms");
    if (behaviour.AckUs)
        add("acknowledgements after " + std::to_string(*behaviour.AckUs / 1000) + " ms");
    if (behaviour.SlowPageUs > 0)
        add("slow pages " + std::to_string(behaviour.SlowPageUs / 1000) + " ms per " + std::to_string(behaviour.PageBytes)
            + " bytes");
    if (behaviour.FlashDeafUs > 0)
        add("deaf " + std::to_string(behaviour.FlashDeafUs / 1000) + " ms after each write's acknowledgement");
    if (behaviour.AckEnd != Ack_End::Cr)
        add(std::string("acknowledgements ending ") + Ack_End_Name(behaviour.AckEnd));
    return text.empty() ? "usual device" : text;
}
