#include "files/settings_file.h"

#include "common/program_values.h"
#include "files/atomic_file.h"
#include "files/element_text.h"
#include "files/xml_input.h"

#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>

namespace {

// The text of the first element `leaf` inside `root`'s first child element `parent`.
std::optional<QString> Lookup(const QDomNode& root, const QString& parent, const QString& leaf)
{
    return Element_Text(root.firstChildElement(parent).firstChildElement(leaf));
}

StoredSettings Element_Defaults()
{
    StoredSettings settings;
    settings.Last_IP = QStringLiteral("192.168.0.88");
    settings.Language_Name = QStringLiteral("English");
    return settings;
}

void Append_Group(QDomDocument& doc, QDomElement& root, const QString& group,
                  std::initializer_list<std::pair<QString, QString>> leaves)
{
    QDomElement groupElement = doc.createElement(group);
    for (const auto& [name, text] : leaves) {
        QDomElement leaf = doc.createElement(name);
        if (!text.isEmpty())
            leaf.appendChild(doc.createTextNode(text));
        groupElement.appendChild(leaf);
    }
    root.appendChild(groupElement);
}

QString Flag_Text(bool flag)
{
    return flag ? QStringLiteral("1") : QStringLiteral("0");
}

}  // namespace

StoredSettings No_File_Settings()
{
    StoredSettings settings;
    settings.Last_IP = QStringLiteral("192.168.2.205");
    settings.Language_Name = QStringLiteral("English");
    return settings;
}

Settings_Reading Read_Settings_File(const QString& path)
{
    // Only a regular file is a settings file: a folder of that name is no file, and opening a
    // named pipe would wait for a writer that never comes.
    if (!QFileInfo(path).isFile())
        return {No_File_Settings(), {}};
    Settings_Reading reading;
    const std::optional<QByteArray> content = Read_Xml_File(path, &reading.Problem);
    reading.Settings = content ? Parse_Settings(*content, &reading.Problem) : Element_Defaults();
    return reading;
}

StoredSettings Read_Settings(const QString& path)
{
    return Read_Settings_File(path).Settings;
}

QString Put_Aside_Unreadable(const QString& path, QString* error)
{
    const QString stem = path + QStringLiteral(".unreadable");
    for (int number = 1; number <= 100; ++number) {
        const QString aside = number == 1 ? stem : stem + QLatin1Char('-') + QString::number(number);
        // Never over a file of that name that an earlier start put aside.
        if (::renameat2(AT_FDCWD, QFile::encodeName(path).constData(), AT_FDCWD, QFile::encodeName(aside).constData(),
                        RENAME_NOREPLACE)
            == 0)
            return aside;
        if (errno != EEXIST) {
            if (error)
                *error = QString::fromLocal8Bit(std::strerror(errno));
            return {};
        }
    }
    if (error)
        *error = QString::fromLocal8Bit(std::strerror(EEXIST));
    return {};
}

StoredSettings Parse_Settings(const QByteArray& content, QString* problem)
{
    StoredSettings settings = Element_Defaults();
    QDomDocument doc;
    if (!Parse_Xml(content, doc, problem))
        return settings;

    // The first node is the root, whatever its name. A document type declaration is the first
    // node when present, though this DOM keeps it out of the child list.
    const QDomNode root = doc.doctype().name().isEmpty() ? doc.firstChild() : QDomNode();

    if (auto text = Lookup(root, QStringLiteral("lastproj"), QStringLiteral("projectname")))
        settings.Project_Name = *text;
    if (auto text = Lookup(root, QStringLiteral("lastipadd"), QStringLiteral("ipaddress")))
        settings.Last_IP = *text;
    if (auto text = Lookup(root, QStringLiteral("lastlang"), QStringLiteral("language")))
        settings.Language_Name = *text;
    // A flag is set only by the exact text "1"; the two flags are read independently.
    if (auto text = Lookup(root, QStringLiteral("lastinternet"), QStringLiteral("enable_internet")))
        settings.Internet_Enabled = *text == QLatin1String("1");
    if (auto text = Lookup(root, QStringLiteral("lastinternet"), QStringLiteral("enable_update")))
        settings.Update_Check_Enabled = *text == QLatin1String("1");
    if (auto text = Lookup(root, QStringLiteral("lastport"), QStringLiteral("port")))
        settings.Last_Port = *text;
    return settings;
}

QByteArray Settings_Document(const ProgramValues& values)
{
    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("Conf_Settings"));
    doc.appendChild(root);
    Append_Group(doc, root, QStringLiteral("lastproj"), {{QStringLiteral("projectname"), values.Project_Name}});
    Append_Group(doc, root, QStringLiteral("lastipadd"), {{QStringLiteral("ipaddress"), values.Last_IP}});
    Append_Group(doc, root, QStringLiteral("lastlang"), {{QStringLiteral("language"), values.Language_Name}});
    Append_Group(doc, root, QStringLiteral("lastinternet"),
                 {{QStringLiteral("enable_internet"), Flag_Text(values.Internet_Enabled)},
                  {QStringLiteral("enable_update"), Flag_Text(values.Update_Check_Enabled)}});
    // Last, as the newest element: older programs look their elements up by name and pass over it.
    Append_Group(doc, root, QStringLiteral("lastport"), {{QStringLiteral("port"), values.Last_Port}});
    return doc.toByteArray(1);
}

bool Save_Setting(const ProgramValues& values, QString* error)
{
    // A value that XML cannot carry (a control character, for one) would make the whole file
    // unreadable at the next start, and every other setting would be lost with it.
    const QByteArray document = Settings_Document(values);
    const StoredSettings readBack = Parse_Settings(document);
    if (readBack.Project_Name != values.Project_Name || readBack.Last_IP != values.Last_IP
        || readBack.Language_Name != values.Language_Name || readBack.Internet_Enabled != values.Internet_Enabled
        || readBack.Update_Check_Enabled != values.Update_Check_Enabled || readBack.Last_Port != values.Last_Port) {
        if (error)
            *error = QStringLiteral("a value holds characters that the settings file cannot keep");
        return false;
    }
    return Write_File_Atomically(Join_Path(values.Workspace_Dir, Settings_File_Name), document, error);
}
