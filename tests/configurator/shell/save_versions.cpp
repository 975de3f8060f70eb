/*
 * Builds two fixed versions, 0 and 1, of a configuration's files and either returns their contents
 * or saves them with the configurator's own writers. Both ways draw on the same three helpers, so
 * what Save_Version leaves on disk can be compared with what Saved_Version returns.
 */
#include "save_versions.h"

#include "common/program_values.h"
#include "device_config/image_builder.h"
#include "device_config/par_gen_file.h"
#include "device_config/parameter_set.h"
#include "files/settings_file.h"

namespace {

ProgramValues Settings_Of(const QString& workspace, int version)
{
    ProgramValues values;
    values.Workspace_Dir = workspace;
    values.Project_Name = QStringLiteral("Plant");
    values.Last_IP = version == 0 ? QStringLiteral("10.0.0.1") : QStringLiteral("192.168.100.200");
    // The great difference in length makes a file mixed from both versions easy to tell from
    // either.
    values.Language_Name = version == 0 ? QStringLiteral("English") : QString(20000, QLatin1Char('L'));
    values.Internet_Enabled = version == 1;
    return values;
}

ParGenTexts Texts_Of(int version)
{
    ParGenTexts texts;
    // Version 0 fills each text with ten "0", version 1 with 30000 "1".
    for (int i = 0; i < ParGenElement::Count; ++i)
        texts[i] = QString(version == 0 ? 10 : 30000, QLatin1Char(char('0' + version)));
    return texts;
}

ParameterSet Set_Of(int version)
{
    ParameterSet set;
    set.Hardware_Type = 2;
    set.MBus_Baudrate = version == 0 ? 1 : 6;
    set.MBus_Parity = version;
    // The last part is 1 or 2, following the version.
    set.Ethernet_IP = {10, 0, 0, std::uint8_t(version + 1)};
    set.Ethernet_SM = {255, 255, 0, 0};
    set.Ethernet_GAT = {10, 0, 0, 254};
    set.Ethernet_En_GAT = version == 1;
    return set;
}

}  // namespace

QString Plant_Folder(const QString& workspace)
{
    return Join_Path(Join_Path(workspace, QStringLiteral("PROJECTS")), QStringLiteral("Plant"));
}

SavedVersion Saved_Version(int version)
{
    const ConfigurationImages images = Build_Images(Set_Of(version));
    return {Settings_Document(Settings_Of(QString(), version)), Format_ParGen(Texts_Of(version)), images.Long_Image,
            images.Short_Image};
}

bool Save_Version(const QString& workspace, int version)
{
    const QString plant = Plant_Folder(workspace);
    // The chain stops at the first failed save, leaving the later files as they were.
    return Save_Setting(Settings_Of(workspace, version), nullptr)
           && Save_ParGen(Join_Path(plant, ParGen_File_Name), Texts_Of(version))
           && Save_Bin(plant, Build_Images(Set_Of(version)));
}
