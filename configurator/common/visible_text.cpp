#include "common/visible_text.h"

#include <QList>

namespace {

const QChar Ellipsis(0x2026);

bool Turns_Order_Or_Lines(char32_t c)
{
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069)
           || c == 0x2028 || c == 0x2029;
}

QString Hex(char32_t c, int digits)
{
    return QString::number(c, 16).toUpper().rightJustified(digits, QLatin1Char('0'));
}

// One character of the text as it is shown: itself, or its escape.
QString Shown(char32_t c)
{
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
        return QStringLiteral("\\x") + Hex(c, 2);
    if (Turns_Order_Or_Lines(c))
        return QStringLiteral("\\u") + Hex(c, 4);
    return QString::fromUcs4(&c, 1);
}

}  // namespace

QString Visible_Text(const QString& text, qsizetype maxLength)
{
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
