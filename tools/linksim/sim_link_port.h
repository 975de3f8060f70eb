#pragma once

// The link's port on a simulated device in simulated time, and the device's faults.

#include "boot_loader.h"
#include "device_behaviour.h"
#include "device_memory.h"
#include "link/link_port.h"
#include "request_intake.h"

#include <cstdint>
#include <string>
#include <vector>

class LinkTrace;

// One fault of the device model, placed on the n-th frame the updater sends (confirming reads and
// retries count too), or on the answer to it.
struct Link_Fault {
    enum Kind {
        LoseRequest,    // the device never gets the frame
        LoseAnswer,     // its answer never arrives
        Cut,            // only the first Position bytes of the answer arrive
        Split,          // the answer stops after Position bytes for Delay, then the rest comes
        Corrupt,        // byte Position of the answer is changed (a hex digit into another one)
        Stray,          // Extra bytes follow the answer
        Late,           // the answer starts Delay late; the answers after it wait behind it
        CorruptWrite,   // the device stores the write with a byte changed, and acknowledges it
        StopListening,  // from this frame on the device takes no request
        Vanish,         // from this frame on the port reports that its device has gone
        Twice,          // the answer comes again, whole (a cut or loss hits only the first copy),
                        // Delay after its end; the device is busy until the second copy has left
        Reset,          // the device resets instead of serving the frame: the answer on the line
                        // stops, queued ones are dropped, and Delay later the banner comes;
                        // nothing that arrives before the banner has left is taken
        Quiet,          // the frame is lost, and once the answers still owed have left the device
                        // takes no request and sends nothing for Delay (a cable out)
    };
    Kind What = LoseAnswer;
    int Frame = 0;
    int Count = 1;     // the frames from Frame on that it applies to: a burst
    int Position = 0;  // Cut, Split, Corrupt: a byte offset; negative counts from the end
    int64_t Delay = 0; // Split, Late, Twice, Reset, Quiet: microseconds
    std::string Extra; // Stray: the bytes

    std::string Describe() const;
};

// A port with the simulated device behind it, in simulated time. The device takes one request at a
// time and answers in turn at 115200 bit/s: each answer starts once the request has fully arrived
// and the device's own time has passed, and never before the previous answer has ended. Its
// behaviour (strict, slow, busy: device_behaviour.h) holds for the whole run; bytes reach it one by
// one at wire pace, so that the busy mode judges each by its own arrival time. Nothing here waits
// for real: a wait moves the clock to the next byte or to its end.
class SimLinkPort final : public LinkPort {
public:
    SimLinkPort(Device_Memory& memory, std::vector<Link_Fault> faults, int64_t deviceUs = 2000,
                const Device_Behaviour& behaviour = {});

    bool IsOpen() const override { return true; }
    void Purge() override;
    int Write(const char* data, int count) override;
    int Read(char* buffer, int count) override;
    int InQueueCount() override;
    bool WaitInput(int64_t timeoutUs) override;
    void Sleep(int64_t microseconds) override;
    int64_t NowUs() override { return Now; }
    int64_t CharUs() const override { return 87; }  // 10 bits at 115200 bit/s, rounded up

    // Each frame's number and the simulated time of its answer go to the trace; null: none.
    void SetTrace(LinkTrace* trace) { Trace = trace; }
    int FramesSent() const { return Frames; }
    // When the device last sent or would have sent a byte: the end of its last answer.
    int64_t DeviceBusyUntil() const { return DeviceFreeAt; }
    // Whether the device still takes requests and the port still has it.
    bool DeviceAnswering() const { return !Deaf && !Gone; }

private:
    struct Arrival {
        int64_t At;
        char Byte;
    };
    void CheckPresent();
    const Link_Fault* FaultFor(Link_Fault::Kind kind, int frame) const;
    void Serve(int frame, const Request_Intake::Request& request);
    void Answer(int frame, int64_t receivedAt, const Boot_Loader::Answer& answer);
    void Reset(int64_t at, int64_t waitUs);
    // Bytes of the answer from `from` on, at wire pace; the device is busy until their end.
    void Schedule(const std::string& bytes, int64_t from);
    void ForgetRead();  // drops the bytes read so far once all are read

    Boot_Loader Loader;
    Request_Intake Intake;
    const std::vector<Link_Fault> Faults;
    const int64_t DataUs;
    const int64_t AckUs;
    const std::string Banner;
    const int64_t FlashDeafUs;
    int64_t Now = 0;
    int64_t DeviceFreeAt = 0;
    int64_t InputFreeAt = 0;  // when the last byte the updater sent reaches the device
    int Frames = 0;
    bool Deaf = false;
    bool Gone = false;
    std::vector<Arrival> Incoming;  // in order of arrival, from Next on
    size_t Next = 0;
    LinkTrace* Trace = nullptr;
};
