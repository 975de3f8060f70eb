/*
 * Switches a serial driver to low latency and back, and words the outcome for the trace. Ask saves
 * the driver's settings before changing them, and Restore writes them back, so it needs the handle
 * still open.
 */
#include "serial/low_latency.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/ioctl.h>

namespace {

int Timer_Of(const std::string& tty)
{
    std::ifstream in("/sys/class/tty/" + tty + "/device/latency_timer");
    int ms = -1;
    // A missing file, unreadable text and a negative number all come out as -1.
    if (!(in >> ms) || ms < 0)
        return -1;
    return ms;
}

std::string Timer_Text(int ms)
{
    return ms < 0 ? "not shown by the system" : std::to_string(ms) + " ms";
}

}  // namespace

int Adapter_Latency_Timer(int handle, const std::string& device)
{
    // The port's own name first (a link such as /dev/serial/by-id/... leads to it), as the open
    // descriptor shows it, then the name it was opened by.
    std::error_code error;
    // The link target's last part is the tty name, so /dev/ttyUSB0 gives ttyUSB0 even if the port
    // was opened through another name.
    const std::filesystem::path opened = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(handle), error);
    if (!error) {
        if (const int ms = Timer_Of(opened.filename().string()); ms >= 0)
            return ms;
    }
    return Timer_Of(std::filesystem::path(device).filename().string());
}

void Low_Latency::Ask(int handle, const std::string& device)
{
    Changed = false;
    const int before = Adapter_Latency_Timer(handle, device);
    serial_struct info{};
    if (::ioctl(handle, TIOCGSERIAL, &info) != 0) {
        Said = "low latency not asked: the driver has no serial settings (" + std::string(std::strerror(errno))
               + "); the adapter's latency timer " + Timer_Text(before);
        return;
    }
    // Changed stays false here, so Restore leaves alone a mode that was already on before.
    if (info.flags & ASYNC_LOW_LATENCY) {
        Said = "low latency already on; the adapter's latency timer " + Timer_Text(before);
        return;
    }
    Earlier = info;
    info.flags |= ASYNC_LOW_LATENCY;
    if (::ioctl(handle, TIOCSSERIAL, &info) != 0) {
        Said = "low latency asked and refused by the driver (" + std::string(std::strerror(errno))
               + "); the adapter's latency timer " + Timer_Text(before);
        return;
    }
    Changed = true;
    // The timer is read again to report what the adapter does now, not what was requested.
    Said = "low latency asked and granted; the adapter's latency timer " + Timer_Text(Adapter_Latency_Timer(handle, device))
           + ", before " + Timer_Text(before);
}

void Low_Latency::Restore(int handle)
{
    if (Changed)
        ::ioctl(handle, TIOCSSERIAL, &Earlier);
    // A second Restore then does nothing.
    Changed = false;
}
