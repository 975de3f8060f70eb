/*
 * Each byte faces the whole-frame loss first, then the single-byte loss; what survives builds up
 * Partial until a carriage return releases it as a request.
 */
#include "request_intake.h"

std::optional<Request_Intake::Request> Request_Intake::Take(char byte, int64_t at)
{
    const bool beginning = Partial.empty() && !Losing;
    if (at < Deaf || (Mode == Busy_Mode::Lose && beginning && at < Busy))
        Losing = true;
    if (Losing) {
        Partial.clear();
        Losing = byte != '\r';
        return std::nullopt;
    }
    // A carriage return lost here joins two frames into one.
    if ((Mode == Busy_Mode::Overrun && at < Busy) || at < Overrun)
        return std::nullopt;  // its frame reaches the parser without it
    if (byte == '\r') {
        Request request{std::move(Partial), at};
        Partial.clear();
        return request;
    }
    if (Partial.size() < FrameLimit)
        Partial += byte;
    return std::nullopt;
}
