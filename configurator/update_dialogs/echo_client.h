#pragma once

// The ICMP echo with which the Ethernet update dialog finds its device.

#include <QByteArray>
#include <QString>
#include <chrono>
#include <stdexcept>

// Raised when an echo cannot be sent at all: a host text that is no IPv4 address, or no socket
// the user may send ICMP through.
class Echo_Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Sends one echo request and waits for its reply.
class Echo_Client {
public:
    virtual ~Echo_Client() = default;
    // The number of data bytes the reply carried, or 0 when none came within `timeout`.
    virtual int Echo(const QString& host, const QByteArray& data, std::chrono::milliseconds timeout) = 0;
};

// ICMP echo over IPv4, as iputils' ping sends it: through an unprivileged ping socket, or a raw
// socket where ping sockets are not allowed. The host must be a dotted decimal address.
class Icmp_Echo_Client : public Echo_Client {
public:
    Icmp_Echo_Client() = default;
    ~Icmp_Echo_Client() override;
    Icmp_Echo_Client(const Icmp_Echo_Client&) = delete;
    Icmp_Echo_Client& operator=(const Icmp_Echo_Client&) = delete;

    int Echo(const QString& host, const QByteArray& data, std::chrono::milliseconds timeout) override;

private:
    void Open();
    int Socket = -1;
    bool Raw = false;
    unsigned short Sequence = 0;
};
