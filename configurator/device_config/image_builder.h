#pragma once

// Building the two configuration images from the parameters, and writing them into a configuration.

#include "device_config/parameter_set.h"

#include <QByteArray>
#include <QString>
#include <optional>

// The two configuration images sent to a device: the long one of the Ethernet model and the
// short one of the serial models. Both are built every time, whatever the hardware type.
struct ConfigurationImages {
    QByteArray Long_Image;
    QByteArray Short_Image;
};

inline const QString Image_Folder_Name = QStringLiteral("bin");
inline const QString Long_Image_File_Name = QStringLiteral("bank_K.bin");
inline const QString Short_Image_File_Name = QStringLiteral("bank_A.bin");

ConfigurationImages Build_Images(const ParameterSet& set);

// Reads the parameter file at `parGenPath` (defaults when there is none), fills `images` and
// returns the hardware type. A file that cannot be read or parsed has been reported to the user;
// then nothing is returned and `images` stay as they were, so no update may follow.
std::optional<int> Build_Bin(const QString& parGenPath, ConfigurationImages& images);

// Writes "bank_K.bin" and "bank_A.bin" into the folder "bin" of `projectDir`, making the folder
// when it is missing. Each file is replaced atomically; every file that cannot be written is
// reported in an error box. True only when both files were written.
bool Save_Bin(const QString& projectDir, const ConfigurationImages& images);

// The images of the last build in this program run; all zero before the first one.
ConfigurationImages& Image_Buffers();

// The same on the active configuration and the program's image buffers.
std::optional<int> Build_Bin();
bool Save_Bin();
