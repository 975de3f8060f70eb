#include "common/visible_text.h"

#include <QList>

#include <algorithm>

namespace {

const QChar Ellipsis(0x2026);

bool Acts(char32_t c)
{
    if (c >= 0x20 && c < 0x7F)
        return false;  // printable ASCII, most of any text, without a look at the tables
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

// One character of the text as it is shown: itself, or its escape.
QString Shown(char32_t c)
{
    if (!Acts(c))
        return QString::fromUcs4(&c, 1);
    const auto hex = [c](const char* prefix, int digits) {
        return QLatin1String(prefix) + QString::number(uint(c), 16).toUpper().rightJustified(digits, QLatin1Char('0'));
    };
    if (c <= 0xFF)
        return hex("\\x", 2);
    return c <= 0xFFFF ? hex("\\u", 4) : hex("\\U", 8);
}

}  // namespace

QString Visible_Text(const QString& text, qsizetype maxLength)
{
    const bool plain = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7F; });
    if (plain && (maxLength < 0 || text.size() <= maxLength))
        return text;
    QString shown;
    // Where the text may be cut so that the ellipsis still fits.
    qsizetype cut = -1;
    for (const char32_t c : text.toUcs4()) {
        const QString piece = Shown(c);
        if (maxLength >= 0 && cut < 0 && shown.size() + piece.size() > maxLength - 1)
            cut = shown.size();
        shown += piece;
        if (maxLength >= 0 && shown.size() > maxLength)
            return maxLength == 0 ? QString() : shown.left(cut) + Ellipsis;
    }
    return shown;
}
