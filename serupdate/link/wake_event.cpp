/*
 * Keeps one wake-up pending in an eventfd counter, with Raised remembering whether it is set, and
 * offers a sleep that such a descriptor can end early.
 */
#include "link/wake_event.h"

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <poll.h>
#include <stdexcept>
#include <sys/eventfd.h>
#include <unistd.h>

WakeEvent::WakeEvent()
    : Handle(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    if (Handle < 0)
        throw std::runtime_error("no event descriptor for the transfer worker");
}

WakeEvent::~WakeEvent()
{
    ::close(Handle);
}

void WakeEvent::Raise()
{
    if (Raised)
        return;
    Raised = true;
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(Handle, &one, sizeof one);
}

void WakeEvent::Clear()
{
    if (!Raised)
        return;
    Raised = false;
    // The read takes the whole count and leaves zero, which ends the descriptor's readable state.
    uint64_t count = 0;
    [[maybe_unused]] ssize_t n = ::read(Handle, &count, sizeof count);
}

void Sleep_Unless_Woken(int wakeFd, long microseconds)
{
    pollfd p{wakeFd, POLLIN, 0};
    const timespec span{microseconds / 1000000, (microseconds % 1000000) * 1000};
    // Without a descriptor no entry is polled, so only the time ends the sleep.
    while (::ppoll(&p, wakeFd >= 0 ? 1 : 0, &span, nullptr) < 0 && errno == EINTR) {
    }
}
