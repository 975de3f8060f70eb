#pragma once

// The automatic sequences' device in simulated time: the link on the simulated device, stepped as
// the transfer worker steps it, with a stop, a silence and a change of files placed on any frame.

#include "sequences/run_device.h"
#include "sequences/silence_watch.h"
#include "sim_link_port.h"

#include <functional>
#include <memory>
#include <vector>

struct Run_Schedule {
    uint32_t Board_Id = 37;
    std::vector<Link_Fault> Faults;   // StopListening on a frame: the device goes silent there
    Device_Behaviour Device;
    int Stop_At_Frame = -1;           // the run is stopped once this frame (0 first) has gone out
    int Change_Files_At_Frame = -1;   // On_Change runs once this frame has gone out
    std::function<void()> On_Change;
    int64_t Silence_Limit_Us = 0;     // 0: attended, transfers retry for ever
};

class Sim_Run_Device final : public Run_Device {
public:
    Sim_Run_Device(Device_Memory& memory, const Run_Schedule& schedule);
    ~Sim_Run_Device() override;

    Port_Opening Open(const QByteArray& portName) override;
    Identity_Reading Identify(bool hardwareXL) override;
    bool Start_Write(int area, const QString& source, const std::vector<uint8_t>& bytes) override;
    bool Start_Read(int area, int64_t length, const QString& file) override;
    Transfer_End Follow() override;
    void Pause(int milliseconds) override;
    bool Stop_Asked() override { return Stopped; }

    int Frames_After_Stop() const { return FramesAfterStop; }
    int Frames() const;
    int64_t Now_Us() const;
    // When the last block of a transfer went through (or the transfer began), in simulated time.
    int64_t Last_Progress_Us() const { return LastProgressUs; }
    bool Ended_Silent() const { return EndedSilent; }

private:
    class Hooked_Port;
    Transfer_End Write_Blocks();
    Transfer_End Read_Blocks();
    // Whether the transfer must end before its next try, and how.
    bool Over(Transfer_End& end);

    const Run_Schedule& Schedule;
    std::unique_ptr<SimLinkPort> Sim;
    std::unique_ptr<Hooked_Port> Port;
    std::unique_ptr<BootLink> Link;
    bool Stopped = false;
    int FramesAfterStop = 0;
    bool EndedSilent = false;
    int64_t LastProgressUs = 0;
    std::unique_ptr<Silence_Watch> Watch;
    int Blocks = 0;

    bool Writing = false;
    uint32_t First = 0;
    std::vector<uint8_t> Outgoing;
    int64_t Length = 0;
    QString Into;
};
