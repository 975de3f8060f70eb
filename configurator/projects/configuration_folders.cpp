/*
 * Keeps the rule for configuration names and works with the folders that bear them. Creating and
 * listing share one name check, so a folder whose name could not be created here is not listed
 * either. Nothing is remembered between calls: the disk is read anew, and a position found in a
 * list holds for that list only.
 */
#include "projects/configuration_folders.h"

#include "common/program_values.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace {

bool Is_Refused_Character(QChar c)
{
    static const QString refused = QStringLiteral("/\\\"<>:|?*");
    return refused.contains(c) || c.category() == QChar::Other_Control;
}

QChar Ascii_Upper(QChar c)
{
    return c >= QLatin1Char('a') && c <= QLatin1Char('z') ? QChar(c.unicode() - 'a' + 'A') : c;
}

bool Equal_Ignoring_Ascii_Case(const QString& a, const QString& b)
{
    // Equal lengths are what allow one index to run over both strings below.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (Ascii_Upper(a[i]) != Ascii_Upper(b[i]))
            return false;
    }
    return true;
}

}  // namespace

bool Is_Acceptable_Configuration_Name(const QString& name)
{
    // The dot test at the start also refuses "." and "..", while "a.b" passes.
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' '))
        || name.endsWith(QLatin1Char('.')))
        return false;
    return std::none_of(name.begin(), name.end(), Is_Refused_Character);
}

NewConfiguration Create_Configuration(const QString& projectsDir, const QString& name)
{
    if (name.isEmpty())
        return NewConfiguration::Empty_Name;
    // Checked before the existing folders: ".." names a folder that always exists.
    if (!Is_Acceptable_Configuration_Name(name))
        return NewConfiguration::Not_Valid;
    const QString folder = Join_Path(projectsDir, name);
    if (QFileInfo(folder).isDir())
        return NewConfiguration::Already_Exists;
    // One level only: this fails when the projects folder is missing, or when a plain file bears
    // the name, which the isDir test above lets through.
    if (!QDir().mkdir(folder))
        return NewConfiguration::Not_Valid;
    QDir().mkpath(Join_Path(folder, QStringLiteral("bin")));
    return NewConfiguration::Created;
}

QStringList List_Configurations(const QString& projectsDir)
{
    QStringList names = QDir(projectsDir).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
    // A folder copied in from elsewhere may carry a name that no configuration may have.
    names.removeIf([](const QString& name) { return !Is_Acceptable_Configuration_Name(name); });
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int byLetters = QString::compare(a, b, Qt::CaseInsensitive);
        // Names that differ only in case compare as 0 and fall back to the exact order, "Test"
        // before "test", so the unsorted listing still ends in one definite order.
        return byLetters != 0 ? byLetters < 0 : a < b;
    });
    return names;
}

int Find_Configuration(const QStringList& names, const QString& wanted)
{
    const auto found = std::find_if(names.begin(), names.end(),
                                    [&](const QString& name) { return Equal_Ignoring_Ascii_Case(name, wanted); });
    return found == names.end() ? -1 : static_cast<int>(found - names.begin());
}

QString Configuration_Name_Of(const QString& projectsDir, const QString& projectDir)
{
    const QString prefix = Join_Path(projectsDir, QString());
    return projectDir.startsWith(prefix) ? projectDir.mid(prefix.size()) : QString();
}
