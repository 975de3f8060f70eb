#include "projects/visible_text.h"

namespace {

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

QString Escape(char32_t c)
{
    const auto hex = [c](const char* prefix, int digits) {
        return QLatin1String(prefix) + QString::number(uint(c), 16).toUpper().rightJustified(digits, QLatin1Char('0'));
    };
    if (c <= 0xFF)
        return hex("\\x", 2);
    return c <= 0xFFFF ? hex("\\u", 4) : hex("\\U", 8);
}

}  // namespace

QString Visible_Text(const QString& text)
{
    QString shown;
    qsizetype copied = 0;  // text before this position that needs no escape and is not yet in `shown`
    for (qsizetype at = 0; at < text.size();) {
        const bool pair = text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate();
        const char32_t c = pair ? QChar::surrogateToUcs4(text[at], text[at + 1]) : text[at].unicode();
        const qsizetype next = at + (pair ? 2 : 1);
        if (Acts(c)) {
            shown += QStringView(text).sliced(copied, at - copied);
            shown += Escape(c);
            copied = next;
        }
        at = next;
    }
    if (copied == 0)
        return text;
    shown += QStringView(text).sliced(copied);
    return shown;
}
