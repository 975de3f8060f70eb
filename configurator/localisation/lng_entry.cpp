#include "localisation/lng_entry.h"

#include "device_config/decimal.h"
#include "localisation/blank_trim.h"

namespace {

constexpr QChar Pilcrow(0x00B6);

} // namespace

std::optional<Lng_Entry> Parse_Lng_Line(QStringView line, int texts_count)
{
    line = Trim_Blanks(line);
    if (!line.startsWith(u"STR"))
        return std::nullopt;
    const qsizetype equals = line.indexOf(u'=');
    if (equals < 0)
        return std::nullopt;

    // The index stands between "STR" and the character before "=", the blank of "STR015 = ...";
    // so "STR15=x" reads index 1 and "STR7=x" reads no index at all.
    const qsizetype index_end = qMax<qsizetype>(equals - 1, 3);
    const std::optional<int> index = Read_Decimal(Trim_Blanks(line.sliced(3, index_end - 3)));
    if (!index || *index < 0 || *index >= texts_count)
        return std::nullopt;

    QStringView text = Trim_Blanks(line.sliced(equals + 1));
    if (text.isEmpty())
        return std::nullopt;
    const qsizetype remark = text.indexOf(u"/#/");
    if (remark >= 0) {
        text = Trim_Blanks(text.first(remark));
        // A line that holds only a remark is taken as a note, not as an empty text: only a lone
        // pilcrow empties an entry.
        if (text.isEmpty())
            return std::nullopt;
    }

    // Pilcrows quote a text whose blanks at either end belong to it.
    if (text.startsWith(Pilcrow))
        text = text.sliced(1);
    const qsizetype closing = text.indexOf(Pilcrow);
    if (closing >= 0)
        text = text.first(closing);
    return Lng_Entry{*index, text.toString()};
}
