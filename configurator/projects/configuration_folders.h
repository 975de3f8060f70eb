#pragma once

// Configurations are the folders in the projects folder, one per configuration, named after it.

#include <QString>
#include <QStringList>

// Whether `name` may become a configuration's folder. The name must stay inside the projects
// folder, must not break the updater's quoted command line, must be a valid folder name on the
// other desktop systems too (so that a workspace can be copied between them), and must not make
// a hidden folder, which the open dialog would not list. Refused: "/", "\", the double quote,
// < > : | ? *, control characters, a dot at the start, a blank or a dot at the end.
bool Is_Acceptable_Configuration_Name(const QString& name);

enum class NewConfiguration {
    Created,
    Empty_Name,      // nothing typed
    Already_Exists,  // a folder of that name is there
    Not_Valid,       // a name refused above, or a folder the file system would not make
};

// Makes the folder `name` in `projectsDir` (one level) and its subfolder "bin". A "bin" that
// cannot be made does not undo the configuration: the images are written there later, and that
// write reports its own failure.
NewConfiguration Create_Configuration(const QString& projectsDir, const QString& name);

// The names of the folders in `projectsDir` that are acceptable configuration names (so hidden
// ones, beginning with ".", are left out), sorted without regard to letter case.
QStringList List_Configurations(const QString& projectsDir);

// The position of the first of `names` equal to `wanted` when the letters A to Z are compared
// without regard to case (other characters must match exactly), or -1.
int Find_Configuration(const QStringList& names, const QString& wanted);

// The active configuration's name: what follows `projectsDir` and one separator in
// `projectDir`; empty when no configuration is active.
QString Configuration_Name_Of(const QString& projectsDir, const QString& projectDir);
