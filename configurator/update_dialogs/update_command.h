#pragma once

// The command strings with which the update dialogs start the updaters.

#include <QString>

// The four operations the user ticked; a read-back asks for the configuration read alone.
struct Operations {
    bool Firmware = true;
    bool Read_Firm = true;
    bool Conf = true;
    bool Read_Conf = true;
};
inline constexpr Operations Read_Back_Operations{false, false, false, true};

// The operations of a serial update: serupdate reads back every write it makes, so each read-back
// goes with its write whatever its box held.
Operations Serial_Update_Operations(const Operations& ticked);

// The four operation tokens, such as "FW NO PW PR".
QString Operation_Tokens(const Operations& operations);

// Why a path cannot be one word of an updater's command line. Double quotes group a word there and
// are removed, so the line has no way to carry one; an argument ends at a NUL character; an empty
// path names no file, and an empty bare word is no word at all, which shifts every later one.
// Blanks, tabs, backslashes and the other control characters arrive as they are.
enum class Word_Fault { None, Double_Quote, Nul_Character, Empty };
Word_Fault Command_Word_Fault(const QString& path);

// The command string for an updater, or the first path that it could not carry: then the string
// is empty and nothing may be started.
struct Updater_Command {
    QString Parameter{};
    QString Unfit_Path{};
    Word_Fault Fault = Word_Fault::None;

    bool Fits() const { return Fault == Word_Fault::None; }
};

// serupdate's: port device (in quotes when it holds a blank), the four operation tokens, the
// firmware folder (ending in "/") and the configuration image in quotes, the hardware type.
Updater_Command Serial_Parameter(const QString& portDevice, const Operations& operations, const QString& masterDir,
                                 const QString& imagePath, int hardwareType);

// netupdate's: device address, UDP port 2007, the four operation tokens, the firmware image and
// the configuration image in quotes.
Updater_Command Net_Parameter(const QString& address, const Operations& operations, const QString& firmwarePath,
                              const QString& imagePath);
