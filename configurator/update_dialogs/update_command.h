#pragma once

#include <QString>

// The command strings with which the update dialogs start the updaters.

// The four operations the user ticked; a read-back asks for the configuration read alone.
struct Operations {
    bool Firmware = true;
    bool Read_Firm = true;
    bool Conf = true;
    bool Read_Conf = true;
};
inline constexpr Operations Read_Back_Operations{false, false, false, true};

// serupdate's: port device, the four operation tokens, the firmware folder (ending in "/") and the
// configuration image in quotes, the hardware type.
QString Serial_Parameter(const QString& portDevice, const Operations& operations, const QString& masterDir,
                         const QString& imagePath, int hardwareType);

// netupdate's: device address, UDP port 2007, the four operation tokens, the firmware image and
// the configuration image in quotes.
QString Net_Parameter(const QString& address, const Operations& operations, const QString& firmwarePath,
                      const QString& imagePath);
