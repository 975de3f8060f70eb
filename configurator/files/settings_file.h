#pragma once

// The settings file "Veldrin.xml": reading it, putting an unreadable one aside, saving it.

#include <QByteArray>
#include <QString>

struct ProgramValues;

// The user's choices carried from one run to the next in "Veldrin.xml" in the workspace.
struct StoredSettings {
    QString Project_Name;
    QString Last_IP;
    QString Language_Name;
    bool Internet_Enabled = false;
    bool Update_Check_Enabled = false;
    QString Last_Port;  // empty: no port is preferred
};

inline const QString Settings_File_Name = QStringLiteral("Veldrin.xml");

// The values that stand when there is no settings file at all.
StoredSettings No_File_Settings();

// What reading a settings file gave: the values, and why the file could not be read as a whole
// (with its line where the parser names one); empty when it could.
struct Settings_Reading {
    StoredSettings Settings;
    QString Problem;
};

// Reads a settings file. A missing file, or anything there that is not a regular file, gives the
// no-file values; every value that cannot be read (missing element, element without readable
// text) gets its own element default, and the other values are read as usual. A file that cannot
// be read, is larger than any settings file or is not well-formed gives the element defaults and
// its problem.
Settings_Reading Read_Settings_File(const QString& path);
// The values alone.
StoredSettings Read_Settings(const QString& path);

// The values of a settings document, by the rules of `Read_Settings` for a file that exists; a
// document that does not parse gives the element defaults and its reason in `problem`.
StoredSettings Parse_Settings(const QByteArray& content, QString* problem = nullptr);

// Moves a settings file that could not be read out of the way, to a free name beside it
// ("Veldrin.xml.unreadable", then "Veldrin.xml.unreadable-2" and so on), so that saving the
// settings never overwrites what the user may still need from it. Returns the new path; empty
// with the reason in `error` when it cannot be moved.
QString Put_Aside_Unreadable(const QString& path, QString* error);

// The settings document as it is written: no XML declaration, elements in their fixed order.
QByteArray Settings_Document(const ProgramValues& values);

// Writes "Veldrin.xml" in `values.Workspace_Dir`, replacing the old file only once the new one is
// complete. A document that would not read back as the values it was made from is not written.
// On failure returns false with the reason in `error`.
bool Save_Setting(const ProgramValues& values, QString* error);
