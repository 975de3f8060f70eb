// The version check's reading of the server's answer. Input: two answers separated by a line feed.
// Each result must be what the rule gives (the four characters around the point of the text after
// the first blank, as a decimal integer, or -1); two well-formed versions compare as their digits
// do; and a newer version is reported exactly when the answer's number exceeds the own one.
#include "localisation/blank_trim.h"
#include "options/version_check.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

QString Without_Blank_Ends(const QString& text)
{
    return Trim_Blanks(text).toString();
}

// An optional sign and one or more ASCII digits.
std::optional<int> Spelled_Integer(const QString& text)
{
    qsizetype first = text.startsWith(u'+') || text.startsWith(u'-') ? 1 : 0;
    if (first == text.size())
        return std::nullopt;
    int value = 0;
    for (qsizetype i = first; i < text.size(); ++i) {
        if (text[i].unicode() < '0' || text[i].unicode() > '9')
            return std::nullopt;
        value = value * 10 + (text[i].unicode() - '0');
    }
    return text.startsWith(u'-') ? -value : value;
}

int Expected_Version(const QString& text)
{
    const qsizetype blank = text.indexOf(u' ');
    const QString version = Without_Blank_Ends(blank < 0 ? text : text.mid(blank + 1));
    if (version.size() < 5)
        return -1;
    return Spelled_Integer(version.left(1) + version.mid(2, 3)).value_or(-1);
}

bool Well_Formed(const QString& text)
{
    const qsizetype blank = text.indexOf(u' ');
    const QString version = Without_Blank_Ends(blank < 0 ? text : text.mid(blank + 1));
    if (version.size() != 5 || version[1] != u'.')
        return false;
    for (const qsizetype i : {0, 2, 3, 4})
        if (version[i].unicode() < '0' || version[i].unicode() > '9')
            return false;
    return true;
}

void Check_Answer(const QString& answer)
{
    const int version = Conv_Version(answer);
    if (version != Expected_Version(answer))
        std::abort();
    const QString upper = Without_Blank_Ends(answer).toUpper();
    const int offered = Conv_Version(Without_Blank_Ends(answer));
    const bool newer = !upper.isEmpty() && upper != u"VER. 0.000" && offered != -1 && offered > 2005;
    if (Is_Newer_Version(answer) != newer)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString input = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qsizetype split = input.indexOf(u'\n');
    const QString first = split < 0 ? input : input.left(split);
    const QString second = split < 0 ? QString() : input.mid(split + 1);
    Check_Answer(first);
    Check_Answer(second);
    if (Well_Formed(first) && Well_Formed(second)) {
        const QString a = Without_Blank_Ends(first.mid(first.indexOf(u' ') + 1)).remove(1, 1);
        const QString b = Without_Blank_Ends(second.mid(second.indexOf(u' ') + 1)).remove(1, 1);
        const int order = Conv_Version(first) - Conv_Version(second);
        if ((order < 0) != (a < b) || (order == 0) != (a == b))
            std::abort();
    }
    return 0;
}
