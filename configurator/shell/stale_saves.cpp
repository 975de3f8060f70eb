/*
 * Builds the path of each file whose leftovers may need removing and hands it to
 * Remove_Stale_Temporary_Files, first for the settings file, then folder by folder.
 */
#include "shell/stale_saves.h"

#include "common/program_values.h"
#include "device_config/image_builder.h"
#include "device_config/par_gen_file.h"
#include "files/atomic_file.h"
#include "files/settings_file.h"

#include <QDir>

void Remove_Stale_Saves(const ProgramValues& values)
{
    Remove_Stale_Temporary_Files(Join_Path(values.Workspace_Dir, Settings_File_Name));
    // Every folder, also one the open dialog does not list: an earlier run may have saved there.
    const QStringList configurations
        = QDir(values.Projects_Dir).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    // Without a projects folder the list is empty and the loop does nothing.
    for (const QString& name : configurations) {
        const QString folder = Join_Path(values.Projects_Dir, name);
        // The images lie one folder deeper than the parameter file.
        const QString images = Join_Path(folder, Image_Folder_Name);
        Remove_Stale_Temporary_Files(Join_Path(folder, ParGen_File_Name));
        Remove_Stale_Temporary_Files(Join_Path(images, Long_Image_File_Name));
        Remove_Stale_Temporary_Files(Join_Path(images, Short_Image_File_Name));
    }
}
