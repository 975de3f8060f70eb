#include "localisation/lng_entry.h"

#include "device_config/decimal.h"

namespace {

constexpr QChar Pilcrow(0x00B6);

// Drops blanks and control characters (codes up to 32) from both ends.
QStringView Trimmed(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].unicode() <= 32)
        ++begin;
    while (end > begin && text[end - 1].unicode() <= 32)
        --end;
    return text.sliced(begin, end - begin);
}

} // namespace

std::optional<Lng_Entry> Parse_Lng_Line(QStringView line, int texts_count)
{
    line = Trimmed(line);
    if (!line.startsWith(u"STR"))
        return std::nullopt;
    const qsizetype equals = line.indexOf(u'=');
    if (equals < 0)
        return std::nullopt;

    // The index stands between "STR" and the character before "=", the blank of "STR015 = ...";
    // so "STR15=x" reads index 1 and "STR7=x" reads no index at all.
    const qsizetype index_end = qMax<qsizetype>(equals - 1, 3);
    const std::optional<int> index = Read_Decimal(Trimmed(line.sliced(3, index_end - 3)));
    if (!index || *index < 0 || *index >= texts_count)
        return std::nullopt;

    QStringView text = Trimmed(line.sliced(equals + 1));
    if (text.isEmpty())
        return std::nullopt;
    const qsizetype remark = text.indexOf(u"/#/");
    if (remark >= 0) {
        text = Trimmed(text.first(remark));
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
