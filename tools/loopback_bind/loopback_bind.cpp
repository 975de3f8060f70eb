// A stream socket that would listen on the wildcard address listens on the loopback address
// instead, so that a server that cannot be told where to listen is reachable from this machine
// only. There are two ways to such a listener, and both are caught here:
//  - bind() to the wildcard: 0.0.0.0 (also as AF_UNSPEC, which the kernel takes for 0.0.0.0 on an
//    IPv4 socket), :: or ::ffff:0.0.0.0, in a sockaddr_in6 with or without sin6_scope_id, or in a
//    bigger buffer such as a sockaddr_storage;
//  - listen() on a socket never bound, which the kernel binds to the wildcard itself.
#include <dlfcn.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstddef>
#include <cstring>

namespace {

using Bind_Function = int (*)(int, const sockaddr*, socklen_t);
using Listen_Function = int (*)(int, int);

Bind_Function Real_Bind()
{
    static const auto real = reinterpret_cast<Bind_Function>(::dlsym(RTLD_NEXT, "bind"));
    return real;
}

Listen_Function Real_Listen()
{
    static const auto real = reinterpret_cast<Listen_Function>(::dlsym(RTLD_NEXT, "listen"));
    return real;
}

// AF_INET or AF_INET6 for an IPv4 or IPv6 stream socket, 0 for anything else. Only listening
// sockets move: an echo or datagram socket bound to the wildcard keeps reaching other machines.
int Stream_Domain(int fd)
{
    int type = 0;
    int domain = 0;
    socklen_t size = sizeof type;
    if (::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &size) != 0 || type != SOCK_STREAM)
        return 0;
    size = sizeof domain;
    if (::getsockopt(fd, SOL_SOCKET, SO_DOMAIN, &domain, &size) != 0)
        return 0;
    return domain == AF_INET || domain == AF_INET6 ? domain : 0;
}

const in6_addr Mapped_Any = {{{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 0, 0, 0, 0}}};
const in6_addr Mapped_Loopback = {{{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 127, 0, 0, 1}}};

bool Is_Wildcard(const in6_addr& address)
{
    return IN6_IS_ADDR_UNSPECIFIED(&address) || IN6_ARE_ADDR_EQUAL(&address, &Mapped_Any);
}

// :: on a dual-stack socket becomes the mapped 127.0.0.1, which takes IPv4 connections from this
// machine only (::1 would lose the IPv4 clients); on a v6-only socket it becomes ::1. The mapped
// wildcard (IPv4 only) becomes the mapped 127.0.0.1, which a v6-only socket refuses as it refuses
// the mapped wildcard.
in6_addr Loopback(int fd, const in6_addr& wildcard)
{
    int v6only = 0;
    socklen_t size = sizeof v6only;
    if (IN6_IS_ADDR_UNSPECIFIED(&wildcard) &&
        ::getsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &v6only, &size) == 0 && v6only)
        return in6addr_loopback;
    return Mapped_Loopback;
}

// The kernel's shortest sockaddr_in6: the older form without sin6_scope_id.
constexpr socklen_t Shortest_In6 = offsetof(sockaddr_in6, sin6_scope_id);

union Address {
    sockaddr_storage storage;
    sockaddr_in in;
    sockaddr_in6 in6;
};

// The address is copied, with the caller's length, into a buffer at least that long; only its
// address bytes change, and the kernel gets the same length.
int Bind(int fd, const sockaddr* address, socklen_t length)
{
    const int domain = Stream_Domain(fd);
    if (!domain || !address || length > sizeof(sockaddr_storage))
        return Real_Bind()(fd, address, length);
    Address local;
    std::memset(&local, 0, sizeof local);
    std::memcpy(&local, address, length);
    if (domain == AF_INET && length >= sizeof(sockaddr_in) &&
        (local.in.sin_family == AF_INET || local.in.sin_family == AF_UNSPEC) &&
        local.in.sin_addr.s_addr == htonl(INADDR_ANY)) {
        local.in.sin_family = AF_INET;
        local.in.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return Real_Bind()(fd, reinterpret_cast<const sockaddr*>(&local), length);
    }
    if (domain == AF_INET6 && length >= Shortest_In6 && local.in6.sin6_family == AF_INET6 &&
        Is_Wildcard(local.in6.sin6_addr)) {
        local.in6.sin6_addr = Loopback(fd, local.in6.sin6_addr);
        return Real_Bind()(fd, reinterpret_cast<const sockaddr*>(&local), length);
    }
    return Real_Bind()(fd, address, length);
}

}  // namespace

extern "C" int bind(int fd, const sockaddr* address, socklen_t length)
{
    return Bind(fd, address, length);
}

// A socket never bound shows port 0 on the wildcard; it is bound like a bind() to that wildcard,
// to the loopback address, port 0, before it listens. If that bind fails, so does listen(), rather
// than listen on the wildcard.
extern "C" int listen(int fd, int backlog)
{
    const int domain = Stream_Domain(fd);
    Address bound;
    std::memset(&bound, 0, sizeof bound);
    socklen_t length = sizeof bound;
    if (domain && ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length) == 0) {
        const bool unbound =
            domain == AF_INET ? bound.in.sin_port == 0 && bound.in.sin_addr.s_addr == htonl(INADDR_ANY)
                              : bound.in6.sin6_port == 0 && Is_Wildcard(bound.in6.sin6_addr);
        if (unbound && Bind(fd, reinterpret_cast<const sockaddr*>(&bound), length) != 0)
            return -1;
    }
    return Real_Listen()(fd, backlog);
}
