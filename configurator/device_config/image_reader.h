#pragma once

// Reading a configuration image that an updater brought back from a device into a parameter file.

#include "device_config/parameter_set.h"

#include <QByteArray>
#include <QString>
#include <optional>

// At most this many bytes of an image file are looked at.
inline constexpr int Image_Read_Limit = 10000;

// The first bytes of the file at `path`, up to the read limit; empty when the file is missing or
// cannot be read.
QByteArray Read_Image_File(const QString& path);

// The parameter set an image carries: hardware type 2 takes the long image of exactly 2048 bytes,
// any other type the short image of 2 bytes or more. Nothing for an image of another size.
std::optional<ParameterSet> Decode_Image(const QByteArray& image, int hardwareType);

// Replaces the parameter file at `parGenPath` with the values of the image at `imagePath` and tells
// the user: text 119 when the file was written, text 120 when the image is missing or of the
// wrong size (the parameter file is then left alone), the write error when it could not be
// replaced (the previous file stays). True when the parameter file was written.
bool Bin_To_ParGen(const QString& imagePath, int hardwareType, const QString& parGenPath);

// The same on the active configuration's parameter file.
bool Bin_To_ParGen(const QString& imagePath, int hardwareType);
