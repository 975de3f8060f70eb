// Language files as the configurator loads them from "LANGUAGE". Besides not crashing: the table
// keeps all its texts, each retrievable by its index; every text that a file changed stands in one
// of its entry lines; no entry has an index outside the table; and where the reader cuts the file
// into pieces changes none of its lines.
#include "common/program_values.h"
#include "fuzz_files.h"
#include "localisation/built_in_texts.h"
#include "localisation/language.h"
#include "localisation/lng_entry.h"
#include "localisation/text_lines.h"

#include <QBuffer>
#include <QFileInfo>
#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

QStringList Lines(const QByteArray& content, qint64 chunk_size)
{
    QBuffer buffer;
    buffer.setData(content);
    buffer.open(QIODevice::ReadOnly);
    QStringList lines;
    if (!Read_Text_Lines(buffer, [&](QStringView line) { lines << line.toString(); }, chunk_size))
        std::abort();
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray content(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString path = Fuzz_Path(QStringLiteral("Fuzz.lng"));
    Fuzz_Write(path, content);
    ProgramValues& values = Program_Values();
    values.Language_Dir = QFileInfo(path).path();
    values.Language_Name = QStringLiteral("Fuzz");
    Load_Language(values);
    if (values.Language_Name != u"Fuzz" || values.Texts_Count != Built_In_Text_Count
        || values.Texts.size() != Built_In_Text_Count)
        std::abort();
    for (int i = 0; i < Built_In_Text_Count; ++i)
        if (Text(i) != values.Texts[i])
            std::abort();
    if (!Text(-1).isEmpty() || !Text(Built_In_Text_Count).isEmpty())
        std::abort();

    const QStringList lines = Lines(content, 64 * 1024);
    const QStringList built_in = Built_In_Texts();
    for (int i = 0; i < Built_In_Text_Count; ++i) {
        if (values.Texts[i] == built_in[i])
            continue;
        const QString tag = QStringLiteral("STR");
        if (!std::any_of(lines.begin(), lines.end(), [&](const QString& line) {
                return line.contains(tag) && line.indexOf(values.Texts[i], line.indexOf(tag)) >= 0;
            }))
            std::abort();
    }

    if (Lines(content, size > 0 ? data[0] % 7 + 1 : 1) != lines)
        std::abort();

    const int texts_count = static_cast<int>(size % 5);
    for (const QString& line : lines) {
        const std::optional<Lng_Entry> entry = Parse_Lng_Line(line, texts_count);
        if (entry && (entry->index < 0 || entry->index >= texts_count))
            std::abort();
    }
    return 0;
}
