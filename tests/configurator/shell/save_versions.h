#pragma once

// The file versions of the crash-safe save test.

#include <QByteArray>
#include <QString>

// Two complete versions of every file the configurator replaces, for the crash-safe save test
// and the program it kills. The versions differ in length, so that a mix of them shows.

struct SavedVersion {
    QByteArray Settings;
    QByteArray ParGen;
    QByteArray Long_Image;
    QByteArray Short_Image;
};

SavedVersion Saved_Version(int version);

// Writes every file of `version` into `workspace` (settings file beside the program, one
// configuration "Plant" in PROJECTS) as the configurator does; false when a save failed.
bool Save_Version(const QString& workspace, int version);

QString Plant_Folder(const QString& workspace);
