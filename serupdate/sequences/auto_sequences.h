#pragma once

// The automatic sequences: the write sequence and the read-only sequence, step by step.

#include "sequences/command_line.h"
#include "sequences/run_device.h"
#include "sequences/run_facts.h"
#include "sequences/status_lines.h"

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <vector>

// What the automatic sequences show.
class SequenceView {
public:
    virtual ~SequenceView() = default;
    virtual void ShowStatus(int initCode, int firmwareCode, int projectCode) = 0;
    virtual void Set_Progress(int percent) = 0;
};

// The write sequence and the read-only sequence, step by step. Each phase reads its file once,
// when it starts; the frames, the comparison and the record all come from those bytes. Nothing is
// sent once the device says the run has been stopped.
class AutoSequences {
public:
    AutoSequences(const UpdateParameters& parameters, Run_Device& device, SequenceView& view, Run_Facts& facts);

    void Run_Write();
    void Run_Read_Only();

    const StatusCodes& Codes() const { return Current; }

private:
    enum class Outcome { Continue, Stop };

    struct Phase {
        int Area;
        int64_t AreaBytes;
        QString File;
        int StatusCodes::*Line;
        QString (*ReadBackName)(const QString&, const QDateTime&);
        QString Run_Facts::*Sha256;
    };

    Outcome Init_And_Check();
    Outcome Run_Phase(const Phase& phase);
    Outcome Read_Back(const Phase& phase, const std::vector<uint8_t>& sent);
    // Follows a started transfer; Stop when it did not end with every block through (the phase's
    // line then shows "Error", unless the run was stopped).
    Outcome Follow(int StatusCodes::*line);
    // Whether the run is still wanted; records the stop when it is not.
    bool Still_Wanted();
    void Fail(int StatusCodes::*line, int code, Run_Reason reason);
    void Set(int StatusCodes::*line, int code);
    void Show();

    const UpdateParameters Parameters;
    Run_Device& Device;
    SequenceView& View;
    Run_Facts& Facts;
    StatusCodes Current;
    bool Answered = false;  // something came to the identifier read: the device is there
};
