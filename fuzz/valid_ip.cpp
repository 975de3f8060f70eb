// The address check of the Ethernet update dialog, against a plain reading of what it promises:
// four parts between dots, blanks around each allowed, each ASCII digits worth 0 to 255.
#include "update_dialogs/valid_ip.h"

#include <QStringList>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// A text of blanks only ends with begin equal to end and gives an empty string, which Octet then
// refuses.
QString Trimmed(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].isSpace())
        ++begin;
    while (end > begin && text[end - 1].isSpace())
        --end;
    return text.mid(begin, end - begin);
}

bool Octet(const QString& part)
{
    if (part.isEmpty())
        return false;
    for (const QChar c : part)
        if (c.unicode() < '0' || c.unicode() > '9')
            return false;
    // Leading zeros add nothing to the value, but the last digit stays: "007" becomes "7" and
    // "000" becomes "0".
    qsizetype first = 0;
    while (first < part.size() - 1 && part[first] == u'0')
        ++first;
    const QString significant = part.mid(first);
    // The length is tested first, so toInt sees at most three digits: "0255" passes as 255, "256"
    // fails by value and "1000" by length.
    return significant.size() <= 3 && significant.toInt() <= 255;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Two input bytes make one UTF-16 unit, low byte first, so 0x31 0x00 is '1'; an odd last byte
    // is left out.
    std::u16string units(size / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(data[2 * i] | data[2 * i + 1] << 8);
    const QString text = QString::fromUtf16(units.data(), static_cast<qsizetype>(units.size()));

    QString part[4];
    const bool accepted = Valid_IP(text, part[0], part[1], part[2], part[3]);

    const QStringList pieces = text.split(u'.');
    bool expected = pieces.size() == 4;
    for (int i = 0; expected && i < 4; ++i)
        expected = Octet(Trimmed(pieces[i]));
    if (accepted != expected)
        std::abort();
    for (int i = 0; accepted && i < 4; ++i)
        if (part[i] != Trimmed(pieces[i]))
            std::abort();
    return 0;
}
