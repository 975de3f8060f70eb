/*
 * Serves connections one after another on a worker thread, which waits in poll, reads a request's
 * head, records it and sends the answer set at that moment. The test's thread shares only the
 * answer and the list of requests with it, both under the mutex. The waits for input and the
 * endless body also watch a stop pipe, through which the destructor ends the thread.
 */
#include "loopback_http_server.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

Http_Answer Http_Answer::Body(std::string body)
{
    Http_Answer answer;
    answer.body = std::move(body);
    return answer;
}

Http_Answer Http_Answer::Status(std::string status_line, std::string body)
{
    Http_Answer answer;
    answer.status_line = std::move(status_line);
    answer.body = std::move(body);
    return answer;
}

Loopback_Http_Server::Loopback_Http_Server()
{
    listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free one; getsockname below writes it into the same struct.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::listen(listener, 8) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0
        || ::pipe2(stop_pipe, O_CLOEXEC) != 0) {
        if (listener >= 0)
            ::close(listener);
        throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    port = ntohs(address.sin_port);
    // Started last, because the thread uses the listener and the stop pipe at once.
    thread = std::thread([this] { Serve(); });
}

Loopback_Http_Server::~Loopback_Http_Server()
{
    // Nobody reads this byte, so the pipe stays readable and every later poll sees the stop as
    // well. The descriptors are closed only after the join, when the thread no longer uses them.
    const char stop = 0;
    (void)!::write(stop_pipe[1], &stop, 1);
    thread.join();
    ::close(listener);
    ::close(stop_pipe[0]);
    ::close(stop_pipe[1]);
}

std::string Loopback_Http_Server::Host_And_Port() const
{
    return "127.0.0.1:" + std::to_string(port);
}

void Loopback_Http_Server::Answer(Http_Answer next)
{
    std::lock_guard lock(mutex);
    // Stays in force for all later requests until replaced; a request already being answered keeps
    // its own copy.
    answer = std::move(next);
}

std::vector<std::string> Loopback_Http_Server::Requests() const
{
    std::lock_guard lock(mutex);
    return requests;
}

// True when `fd` has data or was closed; false once the server is told to stop.
bool Loopback_Http_Server::Wait_Readable(int fd) const
{
    pollfd fds[2] = {{fd, POLLIN, 0}, {stop_pipe[0], POLLIN, 0}};
    // With no timeout, a negative result is typically a signal's interruption, and the wait is
    // repeated.
    while (::poll(fds, 2, -1) < 0) {
    }
    // A stop wins even when `fd` is readable too.
    return fds[1].revents == 0;
}

void Loopback_Http_Server::Serve()
{
    while (Wait_Readable(listener)) {
        const int connection = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        Serve_Connection(connection);
        ::close(connection);
    }
}

void Loopback_Http_Server::Serve_Connection(int connection)
{
    std::string head;
    char buffer[4096];
    // The head may come in pieces; searching all of it each time also finds a blank line split
    // between two reads.
    while (head.find("\r\n\r\n") == std::string::npos) {
        if (!Wait_Readable(connection))
            return;
        const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
        if (got <= 0)
            return;
        head.append(buffer, size_t(got));
    }
    Http_Answer reply;
    {
        // The answer is copied so that nothing is sent or held under the lock; otherwise Answer()
        // and Requests() would block for as long as a client is kept waiting.
        std::lock_guard lock(mutex);
        requests.push_back(head);
        reply = answer;
    }

    switch (reply.kind) {
    case Http_Answer::Kind::Never_Answer:
        // Holds the connection until the client gives up or the server ends.
        while (Wait_Readable(connection) && ::recv(connection, buffer, sizeof buffer, 0) > 0) {
        }
        return;
    case Http_Answer::Kind::Endless_Body: {
        // Without a Content-Length, the body lasts until the connection closes, so the client
        // cannot tell its end.
        const std::string start = "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n";
        if (::send(connection, start.data(), start.size(), MSG_NOSIGNAL) < 0)
            return;
        const std::string piece(4096, 'V');
        pollfd fds[2] = {{connection, POLLOUT, 0}, {stop_pipe[0], POLLIN, 0}};
        // Until the client closes the connection or the server ends.
        while (::poll(fds, 2, -1) >= 0 && fds[1].revents == 0) {
            // MSG_DONTWAIT turns a full send buffer into EAGAIN, which leads back to the poll that
            // watches for the stop. MSG_NOSIGNAL makes a closed connection an error instead of a
            // SIGPIPE that would end the test program.
            if (::send(connection, piece.data(), piece.size(), MSG_NOSIGNAL | MSG_DONTWAIT) < 0 && errno != EAGAIN)
                return;
        }
        return;
    }
    case Http_Answer::Kind::Reply: {
        // The body "VER. 2.006" gives Content-Length: 10. Extra headers bring their own line ends,
        // so the last "\r\n" is the blank line that closes the head.
        const std::string whole = reply.status_line + "\r\nContent-Type: text/plain\r\nContent-Length: "
                                  + std::to_string(reply.body.size()) + "\r\n" + reply.extra_headers + "\r\n"
                                  + reply.body;
        ::send(connection, whole.data(), whole.size(), MSG_NOSIGNAL);
        return;
    }
    }
}
