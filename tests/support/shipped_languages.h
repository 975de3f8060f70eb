#pragma once

// The language files and flags this build ships (BIN_DIR/LANGUAGE), for tests that start the
// configurator on a workspace of their own as a user finds it after installing.

#include <QDir>
#include <QFile>
#include <QString>

inline QString Shipped_Language_Folder()
{
    return qEnvironmentVariable("BIN_DIR") + QStringLiteral("/LANGUAGE");
}

// Copies them into `workspace`/LANGUAGE; false when one could not be copied.
inline bool Copy_Shipped_Languages(const QString& workspace)
{
    const QString shipped = Shipped_Language_Folder();
    const QString languages = workspace + QStringLiteral("/LANGUAGE");
    if (!QDir().mkpath(languages))
        return false;
    for (const QString& name : QDir(shipped).entryList(QDir::Files))
        if (!QFile::copy(shipped + QLatin1Char('/') + name, languages + QLatin1Char('/') + name))
            return false;
    return true;
}
