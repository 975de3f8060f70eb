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

// The four operation tokens, such as "FW NO PW PR".
QString Operation_Tokens(const Operations& operations);

// Whether `text` can be one word of an updater's command line: its word rules have no way to
// carry a double quote.
bool Fits_Command_Word(const QString& text);

// serupdate's: port device (in quotes when it holds a blank), the four operation tokens, the
// firmware folder (ending in "/") and the configuration image in quotes, the hardware type.
QString Serial_Parameter(const QString& portDevice, const Operations& operations, const QString& masterDir,
                         const QString& imagePath, int hardwareType);

// netupdate's: device address, UDP port 2007, the four operation tokens, the firmware image and
// the configuration image in quotes.
QString Net_Parameter(const QString& address, const Operations& operations, const QString& firmwarePath,
                      const QString& imagePath);
