/*
 * Decides which armed faults hit an answer and reshapes it into timed pieces. Arm stores a count,
 * an argument and a skip per name; Take and TakeArg use these up call by call and remove a spent
 * entry. Shape asks for its faults in a fixed order, so that their effects combine.
 */
#include "faults.h"

#include <algorithm>
#include <cctype>

namespace {

const std::map<std::string, int>& Default_Args()
{
    static const std::map<std::string, int> defaults = {
        {"lose", 0}, {"corrupt", 0}, {"corrupt-write", 0}, {"late", 600}, {"split", 50}, {"lower", 0},
        {"trailer", 0}, {"short", 2}, {"garbage", 20}, {"endless", 0}, {"twice", 20}, {"reset", 100},
        {"quiet", 3000},
    };
    return defaults;
}

void Spoil(std::string& answer, bool isData)
{
    static constexpr char Digits[] = "0123456789ABCDEF";
    if (isData && !answer.empty()) {
        // Flipping the lowest bit gives another valid digit, 9 to 8 or A to B, so the reply still
        // reads as hex but fails its checksum.
        char& c = answer[0];
        int value = c <= '9' ? c - '0' : c - 'A' + 10;
        c = Digits[value ^ 1];
    } else if (answer.size() > 3) {
        answer[3] = '0';
    }
}

}  // namespace

bool Fault_Set::Arm(const std::string& name, int count, int arg, int skip)
{
    auto known = Default_Args().find(name);
    if (known == Default_Args().end() || count < 1 || skip < 0)
        return false;
    // Arming a name again replaces what was left of it. An argument of 0 or less means the
    // default, so stored ones are never negative and Take can use -1 for not due.
    Armed[name] = {count, arg > 0 ? arg : known->second, skip};
    return true;
}

int Fault_Set::DefaultResetMs()
{
    return Default_Args().at("reset");
}

bool Fault_Set::Take(const std::string& name)
{
    return TakeArg(name, -1) >= 0;
}

int Fault_Set::TakeArg(const std::string& name, int fallback)
{
    auto it = Armed.find(name);
    if (it == Armed.end())
        return fallback;
    // With count 2 and skip 1, the first call falls back, the next two return the argument, and
    // then the entry is gone.
    if (it->second.Skip > 0) {
        --it->second.Skip;
        return fallback;
    }
    int arg = it->second.Arg;
    if (--it->second.Count == 0)
        Armed.erase(it);
    return arg;
}

void Fault_Set::LoseAtRandom(int perTenThousand, unsigned seed)
{
    LossRate = perTenThousand;
    Random.seed(seed);
}

Fault_Set::Plan Fault_Set::Shape(std::string answer, bool isData)
{
    Plan plan;
    // A lost answer returns with no pieces and leaves the faults below armed for a later one.
    if (Silent || Take("lose") || (LossRate > 0 && static_cast<int>(Random() % 10000) < LossRate))
        return plan;
    // Must run before lower, as Spoil takes letters to be upper case.
    if (Take("corrupt"))
        Spoil(answer, isData);
    if (isData && Take("lower"))
        std::transform(answer.begin(), answer.end(), answer.begin(), [](unsigned char c) { return std::tolower(c); });
    if (int length = TakeArg("garbage", -1); length >= 0)
        answer.assign(static_cast<size_t>(length), '#');
    // Cuts what garbage left: 20 characters less 2 give 18. A cut longer than the answer empties
    // it.
    if (int cut = TakeArg("short", -1); cut >= 0)
        answer.resize(answer.size() > static_cast<size_t>(cut) ? answer.size() - cut : 0);
    if (Take("trailer"))
        answer += "\r\n";
    int late = TakeArg("late", 0);
    int gap = TakeArg("split", -1);
    if (gap >= 0) {
        size_t half = answer.size() / 2;
        plan.Pieces.push_back({answer.substr(0, half), late});
        plan.Pieces.push_back({answer.substr(half), gap});
    } else {
        plan.Pieces.push_back({answer, late});
    }
    plan.Endless = Take("endless");
    plan.TwiceAfterMs = TakeArg("twice", -1);
    return plan;
}
