/*
 * Sends one ICMP echo and blocks the caller until the matching reply arrives or the time runs out.
 * Echo parses the address, has Open provide a socket, and then discards datagrams until one fits
 * the request. The socket and the sequence counter live on between calls, so later calls reuse the
 * first and advance the second. A bad address, a missing socket or a failed send throws
 * Echo_Error, while silence returns 0.
 */
#include "update_dialogs/echo_client.h"

#include <QStringList>

#include <algorithm>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

// Only dotted decimal: a host text is never sent to a name server.
in_addr Parse_Address(const QString& host)
{
    const QStringList parts = host.split(QLatin1Char('.'));
    uint32_t address = 0;
    bool valid = parts.size() == 4;
    for (const QString& part : parts) {
        bool ok = false;
        const uint value = part.toUInt(&ok, 10);
        // toUInt alone would also take a sign, as in "+5", and isDigit takes digits of other
        // scripts, so both are narrowed to plain 0 to 9.
        const bool digits = !part.isEmpty()
                            && std::all_of(part.begin(), part.end(), [](QChar c) { return c.isDigit() && c.unicode() < 128; });
        valid = valid && ok && digits && value <= 255;
        address = (address << 8) | (value & 0xFF);
    }
    if (!valid)
        throw Echo_Error("not an IPv4 address");
    in_addr result{};
    result.s_addr = htonl(address);
    return result;
}

// Ones' complement sum over big-endian 16-bit words. The checksum field itself must still be zero
// when this runs.
uint16_t Checksum(const uint8_t* bytes, size_t length)
{
    uint32_t sum = 0;
    for (size_t i = 0; i + 1 < length; i += 2)
        sum += static_cast<uint32_t>(bytes[i] << 8 | bytes[i + 1]);
    if (length % 2)
        sum += static_cast<uint32_t>(bytes[length - 1] << 8);
    // Carries are folded back until none is left, as one fold can produce another: 0x2FFFF gives
    // 0x10001, then 0x0002.
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return htons(static_cast<uint16_t>(~sum));
}

}  // namespace

Icmp_Echo_Client::~Icmp_Echo_Client()
{
    if (Socket >= 0)
        ::close(Socket);
}

void Icmp_Echo_Client::Open()
{
    if (Socket >= 0)
        return;
    Socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
    // Only a refused or unsupported ping socket leads to the raw one; other errors, such as too
    // many open files, are reported at once.
    if (Socket < 0 && (errno == EACCES || errno == EAFNOSUPPORT || errno == EPROTONOSUPPORT || errno == EPERM)) {
        Socket = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
        Raw = true;
    }
    if (Socket < 0)
        throw Echo_Error(std::string("no ICMP socket: ") + std::strerror(errno));
}

int Icmp_Echo_Client::Echo(const QString& host, const QByteArray& data, std::chrono::milliseconds timeout)
{
    const in_addr target = Parse_Address(host);
    Open();

    // A ping socket puts its own identifier in; a raw socket carries ours.
    const uint16_t identifier = static_cast<uint16_t>(::getpid());
    const uint16_t sequence = ++Sequence;
    // The vector starts zeroed, which leaves the code and checksum fields at 0 for the checksum
    // below.
    std::vector<uint8_t> request(sizeof(icmphdr) + static_cast<size_t>(data.size()));
    auto* header = reinterpret_cast<icmphdr*>(request.data());
    header->type = ICMP_ECHO;
    header->un.echo.id = htons(identifier);
    header->un.echo.sequence = htons(sequence);
    std::memcpy(request.data() + sizeof(icmphdr), data.constData(), static_cast<size_t>(data.size()));
    header->checksum = Checksum(request.data(), request.size());

    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr = target;
    if (::sendto(Socket, request.data(), request.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to) < 0)
        throw Echo_Error(std::string("echo not sent: ") + std::strerror(errno));

    // Fixed once before the loop, so that unrelated datagrams cannot prolong the wait.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::vector<uint8_t> reply(65536);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{Socket, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0)
            return 0;
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        const ssize_t got = ::recvfrom(Socket, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (got <= 0 || from.sin_addr.s_addr != target.s_addr)
            continue;
        size_t offset = 0;
        if (Raw) {  // a raw socket hands over the IP header too
            // The header length counts 32-bit words: 5 means 20 bytes.
            offset = static_cast<size_t>(reinterpret_cast<const iphdr*>(reply.data())->ihl) * 4;
        }
        if (static_cast<size_t>(got) < offset + sizeof(icmphdr))
            continue;
        const auto* answer = reinterpret_cast<const icmphdr*>(reply.data() + offset);
        if (answer->type != ICMP_ECHOREPLY || ntohs(answer->un.echo.sequence) != sequence
            || (Raw && ntohs(answer->un.echo.id) != identifier))
            continue;
        return static_cast<int>(static_cast<size_t>(got) - offset - sizeof(icmphdr));
    }
}
