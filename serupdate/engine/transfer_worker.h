#pragma once

// The transfer worker: one thread that owns the serial port and carries out one request at a time
// (read an area into a file, write a file into an area, erase the external memory, read the device
// identifier). The user-interface thread starts a request with a Start... operation and then polls
// State until it reads Idle again; progress bars are drawn from the addresses.
//
// State (written by both threads with release ordering, read with acquire ordering):
//   Idle (0): no request runs. Every Start... operation needs it, else it returns Busy.
//   Erasing (4): the external memory (StartErase); back to Idle after the single attempt and 30 ms.
//   Reading (5): an area into FileName (StartRead, StartExtRead); back to Idle once the block holding
//       LastAddress is stored. A failed block is asked for again after 10 ms.
//   Writing (6): FileName into an area (StartWrite, StartExtWrite); back to Idle once the block
//       holding LastAddress is acknowledged. A failed block is sent again with the same data.
//   ReturningToIdle (7): RequestIdle; the worker closes the request's file and sets Idle at its
//       next pass.
//   Identifying (10): the device identifier (StartIdentify). DeviceId takes the identifier only from
//       a reply whose checksum passes; a reply that fails, or none at all, is asked for again for a
//       few seconds at most (engine/identify_tries.h). Otherwise DeviceId stays -1 (unknown), also
//       for a device that sends nothing: it may only be slow, and identifier 0 would choose a
//       firmware. IdAnswer tells replies that failed from no reply at all.
//   TestRequest (11): the service panel's test request (StartTestRequest); back to Idle after the
//       single attempt.
// Start operations return Started, Busy (nothing changed) or Refused (the file cannot be opened
// or created, a file to write does not fit its area, or the area number is unknown; State stays
// Idle).
//
// A lost port (the device disappeared, e.g. a USB adapter pulled out): the running request ends at
// once with ErrorFlag set, PortLost becomes true, PortOpened drops to 0 and State returns to Idle;
// the port is closed and not opened again. Every later request ends the same way at its first pass.
// A port that never opened (PortOpened 0, PortLost false) keeps failing block transfers, which are
// retried after a pause until the caller aborts them; an erase or identifier read just ends with
// ErrorFlag set (DeviceId stays -1). A step that fails without reaching the device is tried again
// only after 100 ms, and an idle worker sleeps until a request arrives.
//
// Abort may come at any moment: a wait on the device in progress is cut short and its result
// dropped, and the request's file is closed (holding the whole blocks stored so far) before Abort
// returns. RequestIdle lets the step in progress finish and keep its result.

#include "engine/identify_tries.h"
#include "engine/transfer_state.h"
#include "link/wake_event.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class BlockFile;
class BootLink;
class LinkPort;
class LinkTrace;
class Terminal_Port;

// What the device has sent to the running or last identifier read.
enum class IdentityAnswer {
    None,      // nothing yet (or a silent device)
    Unusable,  // replies came, but none has passed its checksum yet
    Valid,     // DeviceId holds the identifier of a valid reply
};

// The first address of a program memory area (see Transfer_Worker's areas); 0 for an unknown one.
uint32_t Program_Area_Start(int area);

class Transfer_Worker {
public:
    // Does not start yet. With a trace, the port, every request and retry and every exchange on the
    // link are traced; the trace must outlive the worker.
    explicit Transfer_Worker(std::string portName, LinkTrace* trace = nullptr);
    ~Transfer_Worker();                              // stops and joins the worker thread, closes the port
    Transfer_Worker(const Transfer_Worker&) = delete;
    Transfer_Worker& operator=(const Transfer_Worker&) = delete;

    // Starts the worker thread, which opens the port (115200 8N1, no flow control) and raises DTR.
    void Start();

    const std::string PortName;
    std::atomic<int> PortOpened{0};         // 1 once the port is open and DTR raised
    std::atomic<Transfer_State> State{Transfer_State::Idle};  // see the table above
    std::atomic<int> Selector{0};           // 0 program memory, 1 external memory
    std::atomic<uint32_t> StartAddress{0};  // first address of the transfer
    std::atomic<uint32_t> Address{0};       // address of the next block
    std::atomic<uint32_t> LastAddress{0};   // last byte address of the transfer, inclusive
    std::atomic<int32_t> DeviceId{-1};      // identifier from the identification block; -1 pending
    std::atomic<IdentityAnswer> IdAnswer{IdentityAnswer::None};
    std::atomic<bool> ErrorFlag{false};     // some step of the current operation failed
    std::atomic<int> BlockCount{0};         // blocks completed by the current operation
    std::atomic<bool> PortLost{false};      // the port reported the device gone; request ended
    std::atomic<bool> PortInUse{false};     // the port could not be opened: another process holds it
    std::string FileName;                   // set by the caller before a start operation

    // Areas: program memory 0 (0x4000..0x23FFF), 1 (0x24000..0x27FFF), 2 (0x28000..0x3BFFF);
    // external memory 0 (0x0000..0xFFFF), 1 (0x10000..0x1FFFF). A length of 0 reads the whole area.
    Start_Result StartRead(int area, int64_t length);
    Start_Result StartExtRead(int area, int64_t length);
    // size receives the file's length in bytes when the write starts.
    Start_Result StartWrite(int area, int64_t& size);
    // Writes these bytes instead of FileName's, as they are now: the automatic sequences send the
    // copy they compare the read-back with.
    Start_Result StartWrite(int area, std::vector<uint8_t> bytes);
    Start_Result StartExtWrite(int area, int64_t& size);
    Start_Result StartErase();
    Start_Result StartIdentify();
    // Asks for a marker's length of external memory; the reply is not used.
    Start_Result StartTestRequest();
    void RequestIdle();  // ReturningToIdle whatever it was
    void Abort();        // ends the running request, closes its file, Idle

    // (Address - StartAddress) * 100 / (LastAddress - StartAddress), 0 when either difference is
    // not above 0, at most 100.
    int Progress() const;

private:
    Start_Result StartAreaRead(int selector, int area, int64_t length);
    Start_Result StartAreaWrite(int selector, int area, std::unique_ptr<BlockFile> file, int64_t& size);
    Start_Result StartSingle(Transfer_State request, int selector, uint32_t address, uint32_t lastAddress);
    void Begin(Transfer_State request, int selector, uint32_t first, int64_t lastOffset, std::unique_ptr<BlockFile> file);

    // Worker side; each step is entered and left with Mutex held and releases it for the port.
    void Run();
    void OpenPort();
    void Serve(Transfer_State state, std::unique_lock<std::mutex>& lock);
    void ReadStep(std::unique_lock<std::mutex>& lock);
    void WriteStep(std::unique_lock<std::mutex>& lock);
    void EraseStep(std::unique_lock<std::mutex>& lock);
    void IdentifyStep(std::unique_lock<std::mutex>& lock);
    void TestRequestStep(std::unique_lock<std::mutex>& lock);
    // Takes Mutex back after the port exchange; false when the step's result is void: the request
    // was aborted meanwhile (the result is dropped) or the port lost its device (the request ended).
    bool ResultStands(std::unique_lock<std::mutex>& lock);
    // Ends the request because the port has lost its device.
    void PortGone();
    void EndRequest();
    void Trace_Retry(const char* what, uint32_t address);
    bool Transferred() const;
    // Waits with Mutex released; ends early when the request is aborted or the worker stops.
    void Pause(std::unique_lock<std::mutex>& lock, int milliseconds);
    bool StepStillWanted() const;

    LinkTrace* const Trace;
    std::unique_ptr<Terminal_Port> Port;        // worker thread only
    std::unique_ptr<LinkPort> LinkPortView;  // worker thread only, like the two around it
    std::unique_ptr<BootLink> Link;
    uint64_t StepGeneration = 0;        // worker thread only: Generation when the step began
    std::unique_ptr<BlockFile> File;    // guarded by Mutex, like the two below
    int64_t LastOffset = 0;             // LastAddress - StartAddress, -1 for an empty file
    bool Resend = false;
    bool IdentifyStarted = false;       // guarded by Mutex: the identifier read has had its first pass
    Identify_Tries IdentifyTries;
    std::atomic<uint64_t> Generation{0};  // bumped by Abort: the step in flight is discarded
    std::atomic<bool> Stopping{false};
    WakeEvent CancelWake;  // raised with every Generation bump: cuts the link's wait short
    std::mutex Mutex;
    std::condition_variable Wake;
    std::thread Worker;
};
