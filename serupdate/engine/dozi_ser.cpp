#include "engine/dozi_ser.h"

// First cut: the interface only; the worker does nothing yet.

Dozi_SER::Dozi_SER(std::string portName) : PortName(std::move(portName)) {}

Dozi_SER::~Dozi_SER()
{
    {
        std::lock_guard lock(Mutex);
        Stopping = true;
    }
    Wake.notify_all();
    if (Worker.joinable())
        Worker.join();
}

void Dozi_SER::Start()
{
    Worker = std::thread([this] { Run(); });
}

void Dozi_SER::Run()
{
    std::unique_lock lock(Mutex);
    Wake.wait(lock, [this] { return Stopping.load(); });
}

int Dozi_SER::StartRead(int, int64_t) { return -2; }
int Dozi_SER::StartExtRead(int, int64_t) { return -2; }
int Dozi_SER::StartWrite(int, int64_t&) { return -2; }
int Dozi_SER::StartExtWrite(int, int64_t&) { return -2; }
int Dozi_SER::StartErase() { return -1; }
int Dozi_SER::StartIdentify() { return -1; }
int Dozi_SER::StartTestRequest() { return -1; }
void Dozi_SER::RequestIdle() {}
void Dozi_SER::Abort() {}
int Dozi_SER::Progress() const { return 0; }
