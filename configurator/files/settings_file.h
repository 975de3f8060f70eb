#pragma once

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

// Reads a settings file. A missing file, or anything there that is not a regular file, gives the
// no-file values; every value that cannot be read (missing element, element without readable
// text, a file that is not well-formed) gets its own element default, and the other values are
// read as usual.
// A file larger than any settings file counts as not well-formed and is not parsed.
StoredSettings Read_Settings(const QString& path);

// The values of a settings document, by the rules of `Read_Settings` for a file that exists.
StoredSettings Parse_Settings(const QByteArray& content);

// The settings document as it is written: no XML declaration, elements in their fixed order.
QByteArray Settings_Document(const ProgramValues& values);

// Writes "Veldrin.xml" in `values.Workspace_Dir`, replacing the old file only once the new one is
// complete. A document that would not read back as the values it was made from is not written.
// On failure returns false with the reason in `error`.
bool Save_Setting(const ProgramValues& values, QString* error);
