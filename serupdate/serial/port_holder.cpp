/*
 * Finds which other process holds a lock on a port by matching the port's device and inode numbers
 * against the kernel's lock list. The first match that is not this process is returned, with its
 * program name where that can be read.
 */
#include "serial/port_holder.h"

#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// "08:02:12345", as the kernel writes the node of a lock: the file system's device in hex, the
// inode in decimal.
std::string Node_Of(const struct stat& node)
{
    std::ostringstream text;
    text << std::hex;
    text.width(2);
    text.fill('0');
    text << major(node.st_dev) << ':';
    // The width applies to one output only and must be set again, while the fill character stays.
    // Major 0, minor 5 and inode 321 give 00:05:321.
    text.width(2);
    text << minor(node.st_dev) << ':' << std::dec << node.st_ino;
    return text.str();
}

std::string Program_Of(long pid, const std::string& proc)
{
    std::ifstream comm(proc + '/' + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

}  // namespace

std::optional<Port_Holder> Port_Held_By(const std::string& device, const std::string& locks, const std::string& proc)
{
    struct stat node {};
    // stat follows links, so a by-id name leads to the port's own node.
    if (::stat(device.c_str(), &node) != 0)
        return std::nullopt;
    const std::string wanted = Node_Of(node);
    std::ifstream list(locks);
    // Each line: "1: FLOCK  ADVISORY  WRITE 1234 00:05:321 0 EOF"; a waiter's line has "->" after
    // its number and holds nothing.
    for (std::string line; std::getline(list, line);) {
        std::istringstream fields(line);
        std::string number, kind, mode, access, pid, where;
        if (!(fields >> number >> kind) || kind == "->" || !(fields >> mode >> access >> pid >> where) || where != wanted)
            continue;
        Port_Holder holder;
        try {
            holder.Pid = std::stol(pid);
        } catch (const std::exception&) {
            holder.Pid = -1;
        }
        // This process's own lock does not count as another holder.
        if (holder.Pid == ::getpid())
            continue;
        if (holder.Pid > 0)
            holder.Program = Program_Of(holder.Pid, proc);
        return holder;
    }
    return std::nullopt;
}

std::string Holder_Text(const Port_Holder& holder)
{
    // A lock whose pid is unknown still shows that the port is held.
    if (holder.Pid <= 0)
        return "another program";
    const std::string pid = "pid " + std::to_string(holder.Pid);
    return holder.Program.empty() ? pid : holder.Program + " (" + pid + ")";
}
