#pragma once

// What the fuzz targets that go through real files share.

#include "device_config/parameter_set.h"

#include <QByteArray>
#include <QString>

// A folder of the process's own, removed at its end; the first call also puts the built-in texts
// into the text table and answers every message box with OK, counting the error boxes.
QString Fuzz_Path(const QString& name);
int Fuzz_Errors_Shown();

// The content of the file at `path`, empty when there is none.
QByteArray Fuzz_Read(const QString& path);

// Replaces the file at `path` with `content`; ends the process when it cannot.
void Fuzz_Write(const QString& path, const QByteArray& content);

// Every element present with the given text, as the file gives it back.
StoredParGenTexts Fuzz_All_Present(const ParGenTexts& texts);
