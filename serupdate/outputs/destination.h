#pragma once

// Where a path that the user names for an output really leads.

#include <csignal>
#include <string>
#include <sys/types.h>

// Where a file that the user names for the program's output (a result record, progress lines)
// really leads, so that each kind of target is written the way it needs.
enum class Destination_Kind {
    Regular,         // a regular file, or a path not there yet
    Device,          // a device, a named pipe, a terminal: written into, never replaced
    Own_Descriptor,  // one of this program's descriptors (/dev/stdout, /dev/fd/N, /proc/self/fd/N)
    Unresolved       // a link that cannot be read or may not be followed, or a loop of links
};

struct Destination {
    Destination_Kind Kind;
    std::string Path;     // with the links on the way followed (for a symbolic link, where it leads)
    int Descriptor = -1;  // Own_Descriptor: the descriptor; Unresolved: the error number
};

Destination Resolve_Destination(std::string path);

// A descriptor of this program's own, made safe to write without waiting: the descriptor handed in
// may be blocking, and a reader that does not read would then hold the run in the write. A pipe,
// a terminal or another device is opened anew without waiting (the program's own descriptor and
// whatever shares it keep their mode); a regular file, which never holds a write, is written
// where the descriptor stands; a socket is sent to without waiting; one that this user may not
// open anew is written only when it is writable. Closes what it opened.
class Unblocked_Descriptor {
public:
    explicit Unblocked_Descriptor(int descriptor);
    ~Unblocked_Descriptor();
    Unblocked_Descriptor(const Unblocked_Descriptor&) = delete;
    Unblocked_Descriptor& operator=(const Unblocked_Descriptor&) = delete;

    // -1 with errno set when it cannot be written.
    int Handle() const { return Own; }
    // As write(2); EAGAIN instead of waiting.
    ssize_t Write(const void* data, size_t size) const;

private:
    int Own = -1;
    bool Socket = false;
    bool Only_When_Writable = false;  // the descriptor itself, which may wait
};

// Holds SIGPIPE back from this thread while it lives: a reader that has gone ends a write with
// EPIPE, never the program. A signal raised meanwhile is taken away before it is let through.
class Pipe_Signal_Held {
public:
    Pipe_Signal_Held();
    ~Pipe_Signal_Held();
    Pipe_Signal_Held(const Pipe_Signal_Held&) = delete;
    Pipe_Signal_Held& operator=(const Pipe_Signal_Held&) = delete;

private:
    sigset_t Pipe_Signal;
    sigset_t Earlier;
};

// Paths joined and split as the user's path is: "." for a bare name, one "/" between.
std::string Folder_Of(const std::string& path);
std::string Name_Of(const std::string& path);
std::string Joined(const std::string& folder, const std::string& name);
