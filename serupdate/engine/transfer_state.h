#pragma once

// What the transfer worker is doing, and what a request to it gets back.

// The numbers are the ones the service panel shows.
enum class Transfer_State {
    Idle = 0,
    Erasing = 4,
    Reading = 5,
    Writing = 6,
    ReturningToIdle = 7,
    Identifying = 10,
    TestRequest = 11,
};

enum class Start_Result {
    Started,
    Busy,     // another request runs; nothing changed
    Refused,  // the file or the area does not do; nothing changed
};

// The request's name in the trace.
inline const char* Request_Name(Transfer_State state)
{
    switch (state) {
    case Transfer_State::Erasing: return "erase";
    case Transfer_State::Reading: return "read";
    case Transfer_State::Writing: return "write";
    case Transfer_State::Identifying: return "identifier read";
    case Transfer_State::TestRequest: return "test request";
    default: return "request";
    }
}
