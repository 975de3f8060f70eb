#pragma once

// The parameter file "ParGen.xml" of a configuration: its document, reading and saving it.

#include "device_config/parameter_set.h"

#include <QByteArray>
#include <QString>

inline const QString ParGen_File_Name = QStringLiteral("ParGen.xml");

enum class ParGenState {
    Absent,  // no such file: the readers use their defaults
    Loaded,  // parsed; the texts hold nothing for the missing elements
    Failed,  // exists but cannot be read or is not well-formed XML: the error has been shown
};

struct LoadedParGen {
    ParGenState state = ParGenState::Absent;
    StoredParGenTexts texts;  // all missing unless the state is Loaded
};

// The document: root GeneralParameter with the sixteen elements in order, then the comment
// "SW_VERSION = 2.005" at document level, no XML declaration.
QByteArray Format_ParGen(const ParGenTexts& texts);

// The element texts of a document. The root is the first node; every element is missing when
// that is not an element. An element is missing when the root has no child of its name or its
// content is more than one text. Malformed XML, or nesting and attributes far beyond any
// parameter file's, gives nothing and the reason in `error`.
std::optional<StoredParGenTexts> Parse_ParGen(const QByteArray& document, QString* error);

// What the file gives back for a text written into it: the text itself, except that a text of
// XML white space only (blanks, tabs, line ends) reads back empty.
QString ParGen_Text_As_Read(const QString& text);

// Replaces the file at `path` atomically; a failure is shown in an error box and gives false,
// leaving the previous file as it was. Texts that would not read back as `ParGen_Text_As_Read`
// says (characters XML cannot carry) are such a failure.
bool Save_ParGen(const QString& path, const ParGenTexts& texts);

// Reads the file at `path`. A file that exists but cannot be read or parsed, or is larger than
// any parameter file, is shown in an error box and gives the state Failed.
LoadedParGen Load_ParGen(const QString& path);

// The same on the active configuration's parameter file.
bool Save_ParGen(const ParGenTexts& texts);
LoadedParGen Load_ParGen();
