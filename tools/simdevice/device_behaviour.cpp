#include "device_behaviour.h"

bool Parse_Strictness(const std::string& name, Strictness& strict)
{
    for (Strictness each : {Strictness::Off, Strictness::Err, Strictness::Silent})
        if (name == Strictness_Name(each)) {
            strict = each;
            return true;
        }
    return false;
}

bool Parse_Busy_Mode(const std::string& name, Busy_Mode& busy)
{
    for (Busy_Mode each : {Busy_Mode::Queue, Busy_Mode::Lose, Busy_Mode::Overrun})
        if (name == Busy_Mode_Name(each)) {
            busy = each;
            return true;
        }
    return false;
}

const char* Strictness_Name(Strictness strict)
{
    switch (strict) {
    case Strictness::Off: return "off";
    case Strictness::Err: return "err";
    case Strictness::Silent: return "silent";
    }
    return "?";
}

const char* Busy_Mode_Name(Busy_Mode busy)
{
    switch (busy) {
    case Busy_Mode::Queue: return "queue";
    case Busy_Mode::Lose: return "lose";
    case Busy_Mode::Overrun: return "overrun";
    }
    return "?";
}

std::string Describe(const Device_Behaviour& behaviour)
{
    std::string text;
    auto add = [&text](const std::string& part) { text += (text.empty() ? "" : ", ") + part; };
    if (behaviour.Strict != Strictness::Off)
        add(std::string("strict ") + Strictness_Name(behaviour.Strict));
    if (behaviour.Busy != Busy_Mode::Queue)
        add(std::string("busy ") + Busy_Mode_Name(behaviour.Busy));
    if (behaviour.DataUs)
        add("data replies after " + std::to_string(*behaviour.DataUs / 1000) + " ms");
    if (behaviour.AckUs)
        add("acknowledgements after " + std::to_string(*behaviour.AckUs / 1000) + " ms");
    if (behaviour.SlowPageUs > 0)
        add("slow pages " + std::to_string(behaviour.SlowPageUs / 1000) + " ms per " + std::to_string(behaviour.PageBytes)
            + " bytes");
    return text.empty() ? "usual device" : text;
}
