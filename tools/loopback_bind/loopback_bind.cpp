// A bind() to the wildcard address becomes a bind to the loopback address, so that a server that
// cannot be told where to listen is reachable from this machine only.
#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>

namespace {

using Bind_Function = int (*)(int, const sockaddr*, socklen_t);

Bind_Function Real_Bind()
{
    static const auto real = reinterpret_cast<Bind_Function>(::dlsym(RTLD_NEXT, "bind"));
    return real;
}

// Only listening sockets move: an echo or datagram socket bound to the wildcard keeps reaching
// other machines.
bool Is_Stream_Socket(int fd)
{
    int type = 0;
    socklen_t size = sizeof type;
    return ::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &size) == 0 && type == SOCK_STREAM;
}

}  // namespace

extern "C" int bind(int fd, const sockaddr* address, socklen_t length)
{
    if (!Is_Stream_Socket(fd))
        return Real_Bind()(fd, address, length);
    if (address && address->sa_family == AF_INET && length >= sizeof(sockaddr_in)) {
        sockaddr_in local;
        std::memcpy(&local, address, sizeof local);
        if (local.sin_addr.s_addr == htonl(INADDR_ANY)) {
            local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            return Real_Bind()(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local);
        }
    }
    if (address && address->sa_family == AF_INET6 && length >= sizeof(sockaddr_in6)) {
        sockaddr_in6 local;
        std::memcpy(&local, address, sizeof local);
        if (IN6_IS_ADDR_UNSPECIFIED(&local.sin6_addr)) {
            // A dual-stack socket bound to the mapped 127.0.0.1 takes IPv4 connections from this
            // machine only; ::1 would lose the IPv4 clients.
            int v6only = 0;
            socklen_t size = sizeof v6only;
            ::getsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &v6only, &size);
            if (v6only)
                local.sin6_addr = in6addr_loopback;
            else
                ::inet_pton(AF_INET6, "::ffff:127.0.0.1", &local.sin6_addr);
            return Real_Bind()(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local);
        }
    }
    return Real_Bind()(fd, address, length);
}
