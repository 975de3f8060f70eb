#pragma once

#include <QString>
#include <chrono>

// How long the configurator waits for an updater before it goes on without it.
inline constexpr std::chrono::milliseconds Start_Program_Limit{150000};

// Starts the program file `NomeSW` with the arguments of the command string `Parameter` (split as
// the updaters split it, never through a shell) and waits until it ends or `limit` has passed; a
// program still running then is left running. A program that cannot be started returns at once.
// `tipo` other than 0 starts the program without a window (offscreen). While waiting, the
// windows repaint but take no input. The caller learns none of the outcomes.
void Start_Program(const QString& NomeSW, const QString& Parameter, int tipo,
                   std::chrono::milliseconds limit = Start_Program_Limit);
