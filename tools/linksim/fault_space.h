#pragma once

// The faults that the link's proofs try.

#include "link_model.h"

#include <cstdint>
#include <random>
#include <vector>

// The faults that the proofs try: every kind of the device model, with byte positions at the
// edges and in the middle of an answer, and delays on both sides of each of the link's time limits
// (the 10 ms quiet pause; on a device that answers in 2 ms, the waits of about 25 ms for an
// acknowledgement or a reply, a write's wait twice over before it goes again, the growth after a
// wait that ran out to 0.4-0.8 s; the 11 s longest wait) and far beyond them.
namespace Fault_Space {

// One fault on one frame; a burst: on `count` frames in a row from `frame` on.
Link_Fault Make(Link_Fault::Kind kind, int frame, int position = 0, int64_t delay = 0, std::string extra = {});
Link_Fault Burst(Link_Fault::Kind kind, int frame, int count);

// Delays in microseconds around the link's limits.
const std::vector<int64_t>& Delays();

// Every fault placed on frame `frame`. `wide` adds every position and delay; otherwise a smaller
// set that still has each kind on both sides of each limit, for schedules of several faults.
// `behaviours` adds what a device may do within its description: answer twice, reset with a
// banner, go quiet, lose answers in bursts, with delays on both sides of the waits it is given
// (the 10 ms quiet pause, 0.5 s for a data reply, 11 s for an acknowledgement).
std::vector<Link_Fault> At(int frame, bool wide, bool behaviours = false);

// The device behaviours the proofs try: strict, slow at the edge of the waits and beyond them
// (a device outside its description, where the link may fail but never end "OK" over wrong
// data), slow flash pages, deaf while busy.
const std::vector<Device_Behaviour>& Behaviours();

// The cases of one job on the transfers the proofs use: neighbouring blocks equal (blank and
// zero-filled blocks, common in firmware images) and neighbouring blocks different.
std::vector<Model_Case> Cases(Link_Job job);

// A random schedule of 1 to maxFaults faults on the first `frames` frames; `behaviours` as for At.
std::vector<Link_Fault> Random(std::mt19937_64& random, int frames, int maxFaults, bool behaviours = false);

}  // namespace Fault_Space
