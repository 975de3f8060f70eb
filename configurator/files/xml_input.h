#pragma once

// Reading the configurator's own XML files, which may come from anywhere: a configuration folder
// copied in, a settings file edited by hand.

#include <QByteArray>
#include <QDomDocument>
#include <QString>
#include <optional>

// The parser takes time that grows with the square of an element's nesting depth and of its
// attribute count, so a hostile file within the size limit could still stall the program; such
// files are refused before parsing, as are files that declare entities, whose expansion the size
// limit does not bound.

// Far larger than any settings or parameter file.
inline constexpr qint64 Xml_File_Size_Limit = 1 << 20;
// The files nest three levels deep and carry no attributes.
inline constexpr int Xml_Depth_Limit = 64;
inline constexpr int Xml_Attribute_Limit = 64;

// The content of the file at `path`, or nothing with the reason in `error` when it cannot be
// read or is larger than `Xml_File_Size_Limit`. The caller makes sure it is a regular file.
std::optional<QByteArray> Read_Xml_File(const QString& path, QString* error = nullptr);

// Parses `content` into `document`. Malformed XML, nesting or attributes beyond the limits, and
// entity declarations give false with the reason in `error` (the parser's message with its line and column).
bool Parse_Xml(const QByteArray& content, QDomDocument& document, QString* error = nullptr);
