#pragma once

// Who holds a serial port, found without opening it.

#include <optional>
#include <string>

// Another process that holds a serial port, found without opening the port (which would raise its
// modem lines): a lock on the device's node, as the kernel lists locks in /proc/locks. This is
// how this updater holds its ports (flock), and how most serial programs do.
struct Port_Holder {
    long Pid = -1;        // -1 when the kernel names none (a lock of an open file description)
    std::string Program;  // its name as /proc/<pid>/comm gives it; empty when unknown
};

// The holder of a lock on the device that `device` names (its links followed), none when nobody
// holds one. This process's own locks do not count. `locks` and `proc` name the kernel's lists.
// It is a hint given before a port is opened: a device that is missing, or a list of locks that
// cannot be read, names nobody, and the open then says itself why it fails.
std::optional<Port_Holder> Port_Held_By(const std::string& device, const std::string& locks = "/proc/locks",
                                        const std::string& proc = "/proc");

// "serupdate (pid 1234)", "pid 1234" or "another program", as a person reads who holds a port.
std::string Holder_Text(const Port_Holder& holder);
