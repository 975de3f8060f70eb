#pragma once

// What a batch writes, as its window shows it above the ports.

#include "update_dialogs/update_command.h"

#include <QString>
#include <QStringList>

// What a batch writes, as its window shows it above the ports: the configuration's name, the
// firmware file (each marked when it is missing from `masterDir`) and the start of the image's
// SHA-256, each "Not Used" when its box is not ticked.
QString Writes_Text(const QString& configuration, int hardwareType, const Operations& operations,
                    const QString& masterDir, const QString& imagePath);

inline constexpr int Shown_Sha256_Digits = 12;
