#pragma once

// The eight positional parameters: what they ask for, and why they cannot be run.

#include <QByteArray>
#include <QString>
#include <QStringList>

// What the eight positional parameters ask for. The flags keep the spelling of the operation
// tokens: FW, FR, PW, PR, and the hardware type "1" for the RP-M-XL.
struct UpdateParameters {
    bool Given = false;  // false when the program was started without any parameter
    QByteArray PortName;  // the port's path as the bytes given: it need not be UTF-8
    bool FirmwareWrite = false;
    bool FirmwareReadBack = false;
    bool ProjectWrite = false;
    bool ProjectReadBack = false;
    QString FirmwareFolder;  // ends with a separator: the file name is appended directly
    QString ProjectFile;
    bool HardwareXL = false;
};

// Why the parameters after the program name cannot be run, naming the first one at fault; empty
// when they can, and when there are none (the service panel). All eight must be there, none empty;
// the operation tokens must read their own word or "NO" and the hardware type "0" or "1": a
// mistyped word must not turn a write into a read that overwrites the file. The firmware folder and
// the image must be valid UTF-8: the files are opened by their names' text, and a byte that text
// cannot hold would lead to another file.
QString Parameter_Problem(const QStringList& parameters);

// Reads the parameters after the program name (the toolkit's own options already removed), each
// a path's text as Path_Text gives it, so that the port's bytes come back as they were given.
// A missing parameter reads as empty text; the operation tokens and the hardware type are compared
// after upper-casing their ASCII letters, so "fw" counts as "FW".
UpdateParameters Parse_Parameters(const QStringList& parameters);

// The four operation tokens as the run uses them, such as "FW FR NO NO".
QString Operation_Tokens(const UpdateParameters& parameters);

enum class StartMode {
    ReadOnly,    // "NO NO NO PR": read the configuration image from the device
    Write,       // firmware and/or configuration image written, each optionally read back
    Service,     // no parameters: the manual service panel
    NothingToDo  // parameters, but nothing to write: the start-up error message
};

// Decides the mode in the updater's order. Outside the read-only mode it clears the read-back
// flags whose write is off ("FR" needs "FW", "PR" needs "PW").
StartMode Choose_Mode(UpdateParameters& parameters);
