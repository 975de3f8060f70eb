#pragma once

// Where the workspace lies, and its folders.

#include <QString>
#include <functional>

// The name of the per-user workspace folder inside the user's data folder.
inline const QString Per_User_Folder_Name = QStringLiteral("veldrin-configurator");

// Whether this user may create files in `folder`.
using Writable_Check = std::function<bool(const QString& folder)>;
bool Folder_Writable(const QString& folder);

// $XDG_DATA_HOME/veldrin-configurator, or ~/.local/share/veldrin-configurator when the variable is
// unset, empty or not an absolute path.
QString Per_User_Workspace();

// How the programs were put in place, which decides where the workspace lies.
enum class Program_Setup {
    Own_Folder,  // a build folder or the demo: the shipped data lies beside the programs
    Installed    // the package: the shipped data lies in share/veldrin-configurator
};

// This build's setup: Installed when it was configured with VELDRIN_INSTALLED (scripts/package.sh).
extern const Program_Setup Built_Setup;

// The folder that holds the settings file and the workspace folders of the program in `exeDir`.
// Outside an installed setup, a program folder the user may write is the workspace itself, as it
// stands. Otherwise (installed, or a program folder the user may not write) the workspace is the
// per-user folder, which gets an empty "MASTER" and the shipped language files that it lacks;
// files already there are never replaced.
QString Open_Workspace(const QString& exeDir, const Writable_Check& writable = Folder_Writable,
                       Program_Setup setup = Built_Setup);

// Makes the folders of `workspace` that are missing ("MASTER", "PROJECTS", "LANGUAGE",
// "DOWNLOAD"). Returns what keeps the workspace from being used: the first of it and its folders
// that cannot be made, is no folder or that this user may not write, with the system's reason
// ("<path>: Not a directory"); empty when all of them can be used.
QString Make_Workspace_Folders(const QString& workspace, const Writable_Check& writable = Folder_Writable);
