#pragma once

// Whether this user may send ICMP echoes at all (a ping socket, or a raw socket for root or with
// cap_net_raw). Where neither is allowed, the tests that ping 127.0.0.1 for real are skipped.

#include <initializer_list>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

inline bool Icmp_Allowed()
{
    for (int type : {SOCK_DGRAM, SOCK_RAW}) {
        const int s = ::socket(AF_INET, type | SOCK_CLOEXEC, IPPROTO_ICMP);
        if (s >= 0) {
            ::close(s);
            return true;
        }
    }
    return false;
}
