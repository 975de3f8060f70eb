/*
 * Builds the inputs for runs of the link model: faults, device behaviours and transfers. At gives
 * a fixed list of faults for one frame and Random draws a schedule over several; both build each
 * fault through Make or Burst and take delays from the two tables. Behaviours and Cases supply the
 * device settings and the job data that a Model_Case holds beside its faults. The tables and the
 * behaviours are built on the first call and handed out by const reference, while the other lists
 * are new on each call.
 */
#include "fault_space.h"

namespace Fault_Space {

Link_Fault Make(Link_Fault::Kind kind, int frame, int position, int64_t delay, std::string extra)
{
    Link_Fault fault;
    fault.What = kind;
    fault.Frame = frame;
    fault.Position = position;
    fault.Delay = delay;
    fault.Extra = std::move(extra);
    return fault;
}

// Make does not set Count, so it is set afterwards; position, delay and extra bytes keep Make's
// defaults.
Link_Fault Burst(Link_Fault::Kind kind, int frame, int count)
{
    Link_Fault fault = Make(kind, frame);
    fault.Count = count;
    return fault;
}

namespace {

// Delays are in microseconds, so 15 * Ms is 15000.
constexpr int64_t Ms = 1000;

// Delays around the waits a device is given and the link's: the 10 ms quiet pause, about 25 ms on a
// quick device, 0.5 s, 11 s.
const std::vector<int64_t>& Device_Delays()
{
    // The order matters: Random draws its Twice delays from the first four entries, 5 to 450 ms,
    // so a longer delay belongs behind them.
    static const std::vector<int64_t> delays = {5 * Ms, 15 * Ms, 30 * Ms, 450 * Ms, 550 * Ms, 3000 * Ms, 10900 * Ms, 11500 * Ms};
    return delays;
}

std::vector<uint8_t> Pattern(size_t length, int seed)
{
    std::vector<uint8_t> bytes(length);
    // A byte differs from the one 128 places earlier by 37 + 128 * 11, which is 165 modulo 256, so
    // neighbouring blocks never match. Seeds 1 and 2 differ by 101 at every index: byte 0 is 138
    // for one and 239 for the other.
    for (size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<uint8_t>((i / 128 + 1) * 37 + i * 11 + static_cast<size_t>(seed) * 101);
    return bytes;
}

}  // namespace

const std::vector<int64_t>& Delays()
{
    // The step from 450 to 600 ms crosses the 500000 us above which Run_Link_Model no longer
    // demands that an Identify run succeeds.
    static const std::vector<int64_t> delays = {
        5 * Ms,   15 * Ms,  30 * Ms,   40 * Ms,    60 * Ms,    250 * Ms,   400 * Ms,
        450 * Ms, 600 * Ms, 1200 * Ms, 10900 * Ms, 11500 * Ms, 40000 * Ms,
    };
    return delays;
}

std::vector<Link_Fault> At(int frame, bool wide, bool behaviours)
{
    using F = Link_Fault;
    std::vector<Link_Fault> faults = {
        Make(F::LoseRequest, frame),
        Make(F::LoseAnswer, frame),
        Make(F::Cut, frame, 3),
        Make(F::Cut, frame, -1),
        Make(F::Corrupt, frame, 4),
        Make(F::Corrupt, frame, -1),
        Make(F::Stray, frame, 0, 0, "\r\n"),
        Make(F::CorruptWrite, frame),
        Make(F::StopListening, frame),
        Make(F::Vanish, frame),
    };
    const std::vector<int64_t> narrow = {15 * Ms, 30 * Ms, 450 * Ms, 11500 * Ms};
    // The narrow list adds two faults a delay, 18 in all with the ten above; the wide one adds
    // four for each of 13 delays and eight more below, 70 in all.
    for (int64_t delay : wide ? Delays() : narrow) {
        faults.push_back(Make(F::Late, frame, 0, delay));
        faults.push_back(Make(F::Split, frame, 7, delay));
        if (wide) {
            faults.push_back(Make(F::Split, frame, 1, delay));
            faults.push_back(Make(F::Split, frame, -2, delay));
        }
    }
    if (wide) {
        faults.push_back(Make(F::Cut, frame, 1));
        faults.push_back(Make(F::Cut, frame, 7));
        faults.push_back(Make(F::Cut, frame, 130));
        faults.push_back(Make(F::Corrupt, frame, 0));
        faults.push_back(Make(F::Corrupt, frame, 3));
        faults.push_back(Make(F::Corrupt, frame, 6));
        faults.push_back(Make(F::Corrupt, frame, -2));
        faults.push_back(Make(F::Stray, frame, 0, 0, "######"));
    }
    if (behaviours) {
        for (int64_t delay : Device_Delays()) {
            faults.push_back(Make(F::Quiet, frame, 0, delay));
            // Lets 5 to 550 ms through, so five of the eight delays also give a second answer.
            if (delay < 1000 * Ms)
                faults.push_back(Make(F::Twice, frame, 0, delay));
        }
        faults.push_back(Make(F::Reset, frame, 0, 15 * Ms));
        faults.push_back(Make(F::Reset, frame, 0, 450 * Ms));
        // Fault_Allowance charges a burst for each of its frames: 31 lost answers allow 31 s extra
        // on a device without slow waits.
        faults.push_back(Burst(F::LoseAnswer, frame, 31));
        faults.push_back(Burst(F::LoseAnswer, frame, 41));
        faults.push_back(Burst(F::LoseRequest, frame, 35));
    }
    return faults;
}

const std::vector<Device_Behaviour>& Behaviours()
{
    static const std::vector<Device_Behaviour> behaviours = [] {
        std::vector<Device_Behaviour> all;
        for (Strictness strict : {Strictness::Err, Strictness::Silent}) {
            Device_Behaviour b;
            b.Strict = strict;
            all.push_back(b);
        }
        // Within_Specified_Waits includes its limits, so 480 ms and 10 s must still end "OK" after
        // recoverable faults, while 520 ms and 11.5 s may be given up.
        for (auto [data, ack] : {std::pair{480 * Ms, 10000 * Ms}, std::pair{520 * Ms, 11500 * Ms}}) {
            Device_Behaviour b;
            b.DataUs = data;
            b.AckUs = ack;
            all.push_back(b);
        }
        for (Busy_Mode busy : {Busy_Mode::Queue, Busy_Mode::Lose, Busy_Mode::Overrun}) {
            Device_Behaviour b;
            b.Busy = busy;
            b.SlowPageUs = 600 * Ms;
            all.push_back(b);
            b.SlowPageUs = 0;
            // Queue is listed only with the slow page; Lose and Overrun also appear without it.
            if (busy != Busy_Mode::Queue)
                all.push_back(b);
        }
        // Acknowledgements and refusals that end otherwise than at a bare CR.
        for (Ack_End end : {Ack_End::CrLf, Ack_End::LfCr, Ack_End::None}) {
            Device_Behaviour b;
            b.AckEnd = end;
            b.Strict = end == Ack_End::None ? Strictness::Err : Strictness::Off;
            all.push_back(b);
        }
        // Deaf while it programs its flash after acknowledging a write.
        for (Strictness strict : {Strictness::Err, Strictness::Silent}) {
            Device_Behaviour b;
            b.Strict = strict;
            b.FlashDeafUs = 20 * Ms;
            all.push_back(b);
        }
        // All slow settings at once, yet still within the specified waits. With the slowest at 10
        // s, Fault_Allowance grants 61 s for each spoilt frame.
        Device_Behaviour everything;
        everything.Strict = Strictness::Err;
        everything.Busy = Busy_Mode::Overrun;
        everything.DataUs = 480 * Ms;
        everything.AckUs = 10000 * Ms;
        everything.SlowPageUs = 600 * Ms;
        all.push_back(everything);
        return all;
    }();
    return behaviours;
}

std::vector<Model_Case> Cases(Link_Job job)
{
    constexpr size_t Length = 4 * 128 + 60;  // five blocks, the last one short
    std::vector<Model_Case> cases;
    Model_Case equal;
    equal.Job = job;
    // File and Before differ in every byte, here and in the other two cases, so a block that was
    // never written shows up in the comparison.
    equal.File.assign(Length, 0x00);
    equal.Before.assign(Length, 0xFF);
    Model_Case blank = equal;
    blank.File.assign(Length, 0xFF);
    blank.Before.assign(Length, 0x00);
    Model_Case differ = equal;
    differ.File = Pattern(Length, 1);
    differ.Before = Pattern(Length, 2);
    differ.DeviceId = 88;
    if (job == Link_Job::Read || job == Link_Job::Identify) {
        cases = {equal, differ};
        // Identifier 0 must be told apart from the -1 that stands for no valid identifier; the
        // other case uses 88.
        if (job == Link_Job::Identify)
            cases[0].DeviceId = 0;
    } else {
        cases = {equal, blank, differ};
    }
    return cases;
}

std::vector<Link_Fault> Random(std::mt19937_64& random, int frames, int maxFaults, bool behaviours)
{
    using F = Link_Fault;
    // The remainder is taken by below, so frames and maxFaults must be at least 1.
    auto pick = [&](int64_t below) { return static_cast<int64_t>(random() % static_cast<uint64_t>(below)); };
    std::vector<Link_Fault> faults;
    const int count = 1 + static_cast<int>(pick(maxFaults));
    for (int i = 0; i < count; ++i) {
        const int frame = static_cast<int>(pick(frames));
        // Gives -20 to 279. Position and delay are drawn even when the kind chosen later ignores
        // them.
        const int position = static_cast<int>(pick(300)) - 20;  // negative: from the end
        // A third of the delays come from the table, a sixth lie below 60 s and half below 1.5 s.
        const int64_t delay = pick(3) == 0 ? Delays()[static_cast<size_t>(pick(static_cast<int64_t>(Delays().size())))]
                                           : pick(pick(4) == 0 ? 60000 * Ms : 1500 * Ms);
        // Without behaviours the second draw is skipped, so the same seed leads to a different
        // schedule.
        if (behaviours && pick(4) == 0) {
            const int64_t around = Device_Delays()[static_cast<size_t>(pick(static_cast<int64_t>(Device_Delays().size())))];
            switch (pick(4)) {
            case 0: faults.push_back(Make(F::Twice, frame, 0, pick(2) ? Device_Delays()[static_cast<size_t>(pick(4))] : pick(100 * Ms))); break;
            case 1: faults.push_back(Make(F::Reset, frame, 0, pick(1000 * Ms))); break;
            case 2: faults.push_back(Make(F::Quiet, frame, 0, pick(2) ? around : pick(15000 * Ms))); break;
            // Bursts cover 2 to 46 frames, and two in three lose answers rather than requests.
            default: faults.push_back(Burst(pick(3) ? F::LoseAnswer : F::LoseRequest, frame, 2 + static_cast<int>(pick(45)))); break;
            }
            continue;
        }
        // The case labels are weights in twentieths. StopListening and Vanish get one each; either
        // makes Device_Keeps_Answering false, which lifts both the demand for "OK" and the time
        // limit.
        switch (pick(20)) {
        case 0: case 1: faults.push_back(Make(F::LoseRequest, frame)); break;
        case 2: case 3: case 4: faults.push_back(Make(F::LoseAnswer, frame)); break;
        case 5: case 6: faults.push_back(Make(F::Cut, frame, position)); break;
        case 7: case 8: case 9: faults.push_back(Make(F::Split, frame, position, delay)); break;
        case 10: case 11: faults.push_back(Make(F::Corrupt, frame, position)); break;
        case 12: faults.push_back(Make(F::Stray, frame, 0, 0, pick(2) ? "\r\n" : "#@!?")); break;
        case 13: case 14: case 15: faults.push_back(Make(F::Late, frame, 0, delay)); break;
        case 16: case 17: faults.push_back(Make(F::CorruptWrite, frame)); break;
        case 18: faults.push_back(Make(F::StopListening, frame)); break;
        default: faults.push_back(Make(F::Vanish, frame)); break;
        }
    }
    return faults;
}

}  // namespace Fault_Space
