#pragma once

// Starting an updater and waiting, within a limit, for it to end.

#include <QString>
#include <QStringList>
#include <chrono>

// How long the configurator waits for an updater before it goes on without it.
inline constexpr std::chrono::milliseconds Start_Program_Limit{150000};

// How a started program went, as far as the waiting caller knows.
struct Program_Run {
    bool Started = false;  // false: the program file could not be started
    bool Ended = false;    // false with Started: still running when the limit passed
    int Exit_Status = -1;  // its exit status when it ended normally; -1 when a signal ended it
};

// Starts the program file `programFile` with the arguments of the command string `commandLine`
// (split as the updaters split it, never through a shell) and waits until it ends or `limit` has
// passed; a program still running then is left running. A program that cannot be started returns
// at once. `windowless` other than 0 starts the program without a window (offscreen).
// `extraEnvironment` entries ("NAME=value") are added to the child's environment. While waiting,
// the windows repaint but take no input.
Program_Run Start_Program(const QString& programFile, const QString& commandLine, int windowless,
                          std::chrono::milliseconds limit = Start_Program_Limit,
                          const QStringList& extraEnvironment = {});
