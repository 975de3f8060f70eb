#pragma once

// The port interface on the real port layer.

#include "link/link_port.h"

class Terminal_Port;

// The link's view of a real serial port and the steady clock. Every wait also watches wakeFd
// (if not -1), so that raising it cuts the wait short.
class Terminal_Link_Port final : public LinkPort {
public:
    explicit Terminal_Link_Port(Terminal_Port& port, int wakeFd = -1) : Port(port), WakeFd(wakeFd) {}

    bool IsOpen() const override;
    void Purge() override;
    int Write(const char* data, int count) override;
    int Read(char* buffer, int count) override;
    int InQueueCount() override;
    bool WaitInput(int64_t timeoutUs) override;
    void Sleep(int64_t microseconds) override;
    int64_t NowUs() override;
    int64_t CharUs() const override;
    std::string Note() const override;

private:
    Terminal_Port& Port;
    const int WakeFd;
};
