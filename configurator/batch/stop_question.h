#pragma once

// The question before the runs of a batch are stopped, and what each stopped device holds.

#include "batch/port_run.h"

#include <QList>
#include <QPair>
#include <QString>

// What the device of a run stopped now holds, by the transfer the run was in: the text's index.
int Held_After_Stop(const Port_Run& run);

// The question before the runs going are stopped: whether to stop them, then each port by its name
// with what its device will hold.
QString Stop_Question(const QList<QPair<QString, const Port_Run*>>& running);
