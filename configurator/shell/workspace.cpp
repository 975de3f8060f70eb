#include "shell/workspace.h"

#include "common/program_values.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

const Program_Setup Built_Setup = VELDRIN_INSTALLED ? Program_Setup::Installed : Program_Setup::Own_Folder;

namespace {

// The shipped "LANGUAGE" folder; an installed one is found from the program folder, so that the
// installed tree may be moved as a whole.
QString Shipped_Languages(const QString& exeDir, Program_Setup setup)
{
    const QString data = setup == Program_Setup::Installed
        ? QDir::cleanPath(Join_Path(exeDir, QStringLiteral(SHIPPED_DATA_FROM_PROGRAMS)))
        : exeDir;
    return Join_Path(data, QStringLiteral("LANGUAGE"));
}

// Copies every regular file of the shipped "LANGUAGE" folder that the workspace's lacks.
void Seed_Languages(const QString& shippedLanguages, const QString& workspace)
{
    const QDir shipped(shippedLanguages);
    const QString target = Join_Path(workspace, QStringLiteral("LANGUAGE"));
    QDir().mkpath(target);
    for (const QFileInfo& file : shipped.entryInfoList(QDir::Files | QDir::NoSymLinks)) {
        const QString copy = Join_Path(target, file.fileName());
        // exists() follows links; a dangling link left by the user is theirs too.
        if (!QFileInfo(copy).exists() && !QFileInfo(copy).isSymLink())
            QFile::copy(file.filePath(), copy);
    }
}

}  // namespace

bool Folder_Writable(const QString& folder)
{
    // access() also answers for read-only mounts and for the user's groups.
    return ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
}

QString Per_User_Workspace()
{
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (!QDir::isAbsolutePath(data))
        data = Join_Path(QDir::homePath(), QStringLiteral(".local/share"));
    return Join_Path(QDir::cleanPath(data), Per_User_Folder_Name);
}

QString Open_Workspace(const QString& exeDir, const Writable_Check& writable, Program_Setup setup)
{
    // Root may write an installed program folder, but files there would outlive the package.
    if (setup == Program_Setup::Own_Folder && writable(exeDir))
        return exeDir;
    const QString workspace = Per_User_Workspace();
    // A folder that cannot be made is reported by Make_Workspace_Folders.
    QDir().mkpath(Join_Path(workspace, QStringLiteral("MASTER")));
    Seed_Languages(Shipped_Languages(exeDir, setup), workspace);
    return workspace;
}

QString Make_Workspace_Folders(const QString& workspace, const Writable_Check& writable)
{
    QStringList folders{workspace};
    for (const char* name : {"MASTER", "PROJECTS", "LANGUAGE", "DOWNLOAD"})
        folders.append(Join_Path(workspace, QString::fromLatin1(name)));
    for (const QString& folder : folders) {
        const QByteArray path = QFile::encodeName(folder);
        struct stat status {};
        int reason = 0;
        if (::stat(path.constData(), &status) != 0) {
            reason = errno;
            if (reason == ENOENT)
                reason = ::mkdir(path.constData(), 0777) == 0 ? 0 : errno;
        } else if (!S_ISDIR(status.st_mode)) {
            reason = ENOTDIR;
        } else if (!writable(folder)) {
            reason = EACCES;
        }
        if (reason != 0)
            return folder + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(reason));
    }
    return {};
}
