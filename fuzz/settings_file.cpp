// The settings file "Veldrin.xml": whatever the reader makes of a file, the writer either writes a
// file that reads back as the same values or refuses and leaves the old file alone. The input is
// read as a settings file, and its text, split at line feeds, also as values typed or picked in
// the program (configuration name, address, language, flags).
#include "common/program_values.h"
#include "files/settings_file.h"
#include "fuzz_files.h"

#include <QFileInfo>
#include <cstdint>
#include <cstdlib>

namespace {

bool Same(const StoredSettings& a, const StoredSettings& b)
{
    return a.Project_Name == b.Project_Name && a.Last_IP == b.Last_IP && a.Language_Name == b.Language_Name
        && a.Internet_Enabled == b.Internet_Enabled && a.Update_Check_Enabled == b.Update_Check_Enabled;
}

// Saves `settings`; the file must then read back as them, or stay as it was when refused.
void Check_Save(const StoredSettings& settings)
{
    ProgramValues values;
    values.Workspace_Dir = QFileInfo(Fuzz_Path(Settings_File_Name)).path();
    values.Project_Name = settings.Project_Name;
    values.Last_IP = settings.Last_IP;
    values.Language_Name = settings.Language_Name;
    values.Internet_Enabled = settings.Internet_Enabled;
    values.Update_Check_Enabled = settings.Update_Check_Enabled;
    const QString path = Fuzz_Path(Settings_File_Name);
    const QByteArray before = Fuzz_Read(path);
    QString error;
    if (Save_Setting(values, &error)) {
        if (!Same(Read_Settings(path), settings))
            std::abort();
    } else if (error.isEmpty() || Fuzz_Read(path) != before) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray content(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString path = Fuzz_Path(Settings_File_Name);
    Fuzz_Write(path, content);
    const StoredSettings read = Read_Settings(path);
    if (!Same(read, Parse_Settings(content)))
        std::abort();
    Check_Save(read);

    const QStringList typed = QString::fromUtf8(content).split(u'\n');
    StoredSettings settings;
    settings.Project_Name = typed.value(0);
    settings.Last_IP = typed.value(1);
    settings.Language_Name = typed.value(2);
    settings.Internet_Enabled = typed.value(3) == u"1";
    settings.Update_Check_Enabled = typed.value(4) == u"1";
    Check_Save(settings);
    return 0;
}
