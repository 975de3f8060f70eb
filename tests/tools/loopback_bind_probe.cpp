// A program for the loopback_bind test, started with the library preloaded: makes one socket the
// way FORM says (see Forms below), then prints on one line what became of it:
//   bound=ADDRESS listening=0|1 connect=ok|ERRNO-NAME|-
// or, when one of the calls fails, error=ERRNO-NAME (the call's errno). A listener is connected to
// from this machine's loopback address: its own address, or for a wildcard 127.0.0.1 (::1 on a
// v6-only socket).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>

namespace {

// Carries the errno of a failed call from Check, through the form or Report, up to main, which
// prints it.
struct Failed {
    int Error;
};

int Check(int result)
{
    // errno is taken at once, before another call can change it.
    if (result < 0)
        throw Failed{errno};
    return result;
}

// The default -1 leaves IPV6_V6ONLY alone, as IPv4 sockets need; 0 asks for dual stack and 1 for
// IPv6 only. It is set here because Linux refuses the change once the socket is bound.
int Stream(int family, int v6only = -1)
{
    const int fd = Check(::socket(family, SOCK_STREAM, 0));
    if (v6only >= 0)
        Check(::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &v6only, sizeof v6only));
    return fd;
}

// Another `family` changes only the label: the "unspec" forms pass an IPv4 address marked
// AF_UNSPEC. The port stays 0, so the kernel chooses one when binding.
sockaddr_in In(const char* address, sa_family_t family = AF_INET)
{
    sockaddr_in in{};
    in.sin_family = family;
    ::inet_pton(AF_INET, address, &in.sin_addr);
    return in;
}

sockaddr_in6 In6(const char* address)
{
    sockaddr_in6 in6{};
    in6.sin6_family = AF_INET6;
    ::inet_pton(AF_INET6, address, &in6.sin6_addr);
    return in6;
}

// The address in a sockaddr_storage, passed with the storage's length.
template <typename Address>
sockaddr_storage Storage(const Address& address)
{
    sockaddr_storage storage{};
    std::memcpy(&storage, &address, sizeof address);
    return storage;
}

// The length follows from the type: a sockaddr_in6 is passed with 28 bytes, a Storage() result
// with the whole storage's size. Only the short form gives its own length.
template <typename Address>
void Bind(int fd, const Address& address, socklen_t length = sizeof(Address))
{
    Check(::bind(fd, reinterpret_cast<const sockaddr*>(&address), length));
}

// Returns the descriptor so that a form can end with it. The "unbound" forms come here without a
// bind, which leaves the choice of address and port to this call.
int Listen(int fd)
{
    Check(::listen(fd, 4));
    return fd;
}

// The kernel's shortest sockaddr_in6, without sin6_scope_id.
constexpr socklen_t Short_In6 = 24;
// Family 2, port 2, flow information 4 and address 16 bytes make 24; the scope id would follow.
static_assert(Short_In6 == offsetof(sockaddr_in6, sin6_scope_id));

// Holds functions rather than sockets, so only the form named on the command line makes one. Each
// returns its open descriptor for Report, or throws Failed.
const std::map<std::string, std::function<int()>> Forms = {
    {"ipv4_any", [] { const int fd = Stream(AF_INET); Bind(fd, In("0.0.0.0")); return Listen(fd); }},
    {"ipv4_any_storage",
     [] { const int fd = Stream(AF_INET); Bind(fd, Storage(In("0.0.0.0"))); return Listen(fd); }},
    {"ipv4_unspec_any",
     [] { const int fd = Stream(AF_INET); Bind(fd, In("0.0.0.0", AF_UNSPEC)); return Listen(fd); }},
    {"ipv6_any_dual", [] { const int fd = Stream(AF_INET6, 0); Bind(fd, In6("::")); return Listen(fd); }},
    {"ipv6_any_v6only", [] { const int fd = Stream(AF_INET6, 1); Bind(fd, In6("::")); return Listen(fd); }},
    {"ipv6_any_storage",
     [] { const int fd = Stream(AF_INET6, 0); Bind(fd, Storage(In6("::"))); return Listen(fd); }},
    {"ipv6_any_short",
     [] { const int fd = Stream(AF_INET6, 0); Bind(fd, In6("::"), Short_In6); return Listen(fd); }},
    {"ipv6_mapped_any",
     [] { const int fd = Stream(AF_INET6, 0); Bind(fd, In6("::ffff:0.0.0.0")); return Listen(fd); }},
    {"ipv6_mapped_any_v6only",
     [] { const int fd = Stream(AF_INET6, 1); Bind(fd, In6("::ffff:0.0.0.0")); return Listen(fd); }},
    {"ipv4_listen_unbound", [] { return Listen(Stream(AF_INET)); }},
    {"ipv6_listen_unbound_dual", [] { return Listen(Stream(AF_INET6, 0)); }},
    {"ipv6_listen_unbound_v6only", [] { return Listen(Stream(AF_INET6, 1)); }},
    {"ipv4_loopback", [] { const int fd = Stream(AF_INET); Bind(fd, In("127.0.0.1")); return Listen(fd); }},
    {"ipv4_other_loopback",
     [] { const int fd = Stream(AF_INET); Bind(fd, In("127.0.0.2")); return Listen(fd); }},
    {"ipv4_unspec_loopback",
     [] { const int fd = Stream(AF_INET); Bind(fd, In("127.0.0.1", AF_UNSPEC)); return Listen(fd); }},
    {"ipv6_loopback", [] { const int fd = Stream(AF_INET6, 1); Bind(fd, In6("::1")); return Listen(fd); }},
    {"ipv4_datagram_any",
     [] {
         // Never passed to Listen, so Report shows listening=0 and tries no connection.
         const int fd = Check(::socket(AF_INET, SOCK_DGRAM, 0));
         Bind(fd, In("0.0.0.0"));
         return fd;
     }},
};

std::string Error_Name(int error)
{
    // Null for a number without a name; the number itself is then printed.
    const char* name = ::strerrorname_np(error);
    return name ? name : std::to_string(error);
}

// Connects to the listener from the loopback address.
std::string Connect(const sockaddr_storage& bound, int v6only)
{
    // Works on a copy, which already carries the listener's port; only the address may need
    // replacing.
    sockaddr_storage target = bound;
    if (bound.ss_family == AF_INET6) {
        auto& in6 = reinterpret_cast<sockaddr_in6&>(target);
        // Tested first because a v6-only wildcard cannot be reached over IPv4, which the next
        // branch would use.
        if (IN6_IS_ADDR_UNSPECIFIED(&in6.sin6_addr) && v6only)
            in6.sin6_addr = in6addr_loopback;
        else if (IN6_IS_ADDR_UNSPECIFIED(&in6.sin6_addr) || IN6_IS_ADDR_V4MAPPED(&in6.sin6_addr)) {
            // IPv4 clients reach a dual-stack socket on its mapped address.
            sockaddr_in in = In("127.0.0.1");
            if (IN6_IS_ADDR_V4MAPPED(&in6.sin6_addr))
                std::memcpy(&in.sin_addr, &in6.sin6_addr.s6_addr[12], 4);
            // Must come before the assignment to `target`, since `in6` refers to that same memory.
            // Both ports are in network order, so no conversion is needed.
            in.sin_port = in6.sin6_port;
            target = Storage(in);
        }
    } else {
        auto& in = reinterpret_cast<sockaddr_in&>(target);
        if (in.sin_addr.s_addr == htonl(INADDR_ANY))
            in.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    }
    // The family is read after the rewriting above, so a dual-stack listener gets an IPv4 client.
    const int client = Check(::socket(target.ss_family, SOCK_STREAM, 0));
    const socklen_t length = target.ss_family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6);
    // Succeeds without an accept, as the kernel completes the handshake and queues the connection.
    const int result = ::connect(client, reinterpret_cast<const sockaddr*>(&target), length);
    // Saved before close, which may change errno.
    const int error = errno;
    ::close(client);
    return result == 0 ? "ok" : Error_Name(error);
}

std::string Report(int fd)
{
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    // Asks the kernel for the address the socket really has, which may differ from the one the
    // form passed to bind.
    Check(::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length));
    char text[INET6_ADDRSTRLEN] = "";
    const void* address = bound.ss_family == AF_INET
                              ? static_cast<const void*>(&reinterpret_cast<sockaddr_in&>(bound).sin_addr)
                              : static_cast<const void*>(&reinterpret_cast<sockaddr_in6&>(bound).sin6_addr);
    ::inet_ntop(bound.ss_family, address, text, sizeof text);
    int listening = 0;
    length = sizeof listening;
    Check(::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &length));
    int v6only = 0;
    length = sizeof v6only;
    // An IPv4 socket does not have this option; `v6only` then stays 0, and Connect does not use
    // it.
    if (bound.ss_family == AF_INET6)
        Check(::getsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &v6only, &length));
    return std::string("bound=") + text + " listening=" + (listening ? "1" : "0") +
           " connect=" + (listening ? Connect(bound, v6only) : "-");
}

}  // namespace

int main(int argc, char** argv)
{
    // A wrong number of arguments is treated like an unknown form: usage text and status 2.
    const auto form = argc == 2 ? Forms.find(argv[1]) : Forms.end();
    if (form == Forms.end()) {
        std::fprintf(stderr, "usage: loopback_bind_probe FORM\n");
        return 2;
    }
    std::string line;
    try {
        line = Report(form->second());
    } catch (const Failed& failed) {
        // A failed call is a result to report, so the status is still 0; the test requires that
        // before it compares the line, for instance with "error=EINVAL".
        line = "error=" + Error_Name(failed.Error);
    }
    std::printf("%s\n", line.c_str());
    return 0;
}
