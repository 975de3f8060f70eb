#pragma once

#include "sequences/command_line.h"
#include "sequences/status_lines.h"
#include "sequences/updater_device.h"

#include <QDateTime>
#include <QString>

// What the automatic sequences need from the window around them.
class SequenceView {
public:
    virtual ~SequenceView() = default;
    virtual void ShowStatus(int initCode, int firmwareCode, int projectCode) = 0;
    virtual void Set_Progress(int percent) = 0;
    // The "Init" operation on the named port (the port box takes the name first).
    virtual void Run_Init(const QString& portName) = 0;
    // The "Read Protection" operation; returns whether the device matches the hardware type.
    virtual bool Run_Identity_Check() = 0;
    // Starts the progress timer and waits until the worker is idle again; false when the window
    // was closed meanwhile and the sequence must be abandoned.
    virtual bool Follow_Transfer() = 0;
};

// The write sequence and the read-only sequence, step by step, on the device's worker.
class AutoSequences {
public:
    AutoSequences(const UpdateParameters& parameters, UpdaterDevice& device, SequenceView& view);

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
    };

    Outcome Init_And_Check();
    Outcome Run_Phase(const Phase& phase);
    Outcome Read_Back(const Phase& phase, int64_t size);
    // Follows a started transfer; Stop when the window was closed (the transfer is aborted), or
    // when the transfer ended before its last block (the phase's line shows "Error").
    Outcome Follow(int StatusCodes::*line);
    void Set(int StatusCodes::*line, int code);
    void Show();

    const UpdateParameters Parameters;
    UpdaterDevice& Device;
    SequenceView& View;
    StatusCodes Current;
};
