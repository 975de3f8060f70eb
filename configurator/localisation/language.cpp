/*
 * Builds the text table for a language in layers: the built-in English texts first, then the
 * entries of a language file over them, so that a text the file lacks stays English. Load_Language
 * runs these steps and ends by switching Qt's own texts to the same language.
 */
#include "localisation/language.h"

#include "localisation/built_in_texts.h"
#include "localisation/lng_entry.h"
#include "localisation/text_lines.h"
#include "localisation/toolkit_texts.h"

#include <QFile>
#include <QFileInfo>

namespace {

const QString English = QStringLiteral("English");

QString Language_File(const ProgramValues& values, const QString& language)
{
    return Join_Path(values.Language_Dir, language + QStringLiteral(".lng"));
}

} // namespace

void Load_Default_Texts(ProgramValues& values)
{
    values.Texts = Built_In_Texts();
    values.Texts_Count = Built_In_Text_Count;
}

QString Read_Lng_File(ProgramValues& values, const QString& path)
{
    // Only regular files: a device or a pipe could block or never end.
    if (!QFileInfo(path).isFile())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    if (file.size() > Lng_File_Size_Limit)
        return QStringLiteral("it is larger than %1 bytes").arg(Lng_File_Size_Limit);

    // The entries go into a copy, so a read that fails half-way leaves the table as it was.
    QStringList texts = values.Texts;
    // The smaller of the two counts bounds the index the parser accepts, so `texts[entry->index]`
    // stays inside the list even if `Texts_Count` and the list disagree.
    const int texts_count = int(qMin<qsizetype>(values.Texts_Count, texts.size()));
    const bool complete = Read_Text_Lines(file, [&](QStringView line) {
        if (std::optional<Lng_Entry> entry = Parse_Lng_Line(line, texts_count))
            texts[entry->index] = std::move(entry->text);
    });
    if (complete)
        values.Texts = std::move(texts);
    return {};
}

QString Load_Language(ProgramValues& values)
{
    Load_Default_Texts(values);
    QString path = Language_File(values, values.Language_Name);
    if (!QFileInfo(path).isFile()) {
        values.Language_Name = English;
        path = Language_File(values, English);
    }
    const QString problem = Read_Lng_File(values, path);
    // Comes after the fallback above, so a missing language file puts Qt's own texts back to
    // English as well.
    Load_Toolkit_Texts(values.Language_Name);
    return problem.isEmpty() ? problem : path + QStringLiteral(": ") + problem;
}
