#pragma once

// An HTTP server on 127.0.0.1 for tests: it listens on a free port, records the head of every
// request it receives and answers each as told. One connection at a time, on its own thread; the
// destructor ends it, also while it holds a connection without answering.
//
//   Loopback_Http_Server server;
//   server.Answer(Http_Answer::Body("VER. 2.006"));
//   ... request "http://127.0.0.1:" + server.Port() + "/path" ...
//   server.Requests()  // {"GET /path HTTP/1.0\r\nHost: ...\r\n\r\n"}

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct Http_Answer {
    enum class Kind { Reply, Never_Answer, Endless_Body };
    Kind kind = Kind::Reply;
    std::string status_line = "HTTP/1.0 200 OK";
    std::string extra_headers;  // whole lines, each ending in "\r\n"
    std::string body;

    static Http_Answer Body(std::string body);
    static Http_Answer Status(std::string status_line, std::string body);
};

class Loopback_Http_Server {
public:
    Loopback_Http_Server();
    ~Loopback_Http_Server();
    Loopback_Http_Server(const Loopback_Http_Server&) = delete;
    Loopback_Http_Server& operator=(const Loopback_Http_Server&) = delete;

    int Port() const { return port; }
    // "127.0.0.1:<port>", the form of the maker's web server setting.
    std::string Host_And_Port() const;
    void Answer(Http_Answer answer);
    std::vector<std::string> Requests() const;

private:
    void Serve();
    void Serve_Connection(int connection);
    bool Wait_Readable(int fd) const;

    int listener = -1;
    int stop_pipe[2] = {-1, -1};
    int port = 0;
    mutable std::mutex mutex;
    Http_Answer answer;
    std::vector<std::string> requests;
    std::thread thread;
};
