#include "outputs/escaped_text.h"

namespace {

// The JSON escape of a character that would act instead of showing; empty for one that shows.
QString Escape_Of(char16_t code)
{
    switch (code) {
    case '\b': return QStringLiteral("\\b");
    case '\f': return QStringLiteral("\\f");
    case '\n': return QStringLiteral("\\n");
    case '\r': return QStringLiteral("\\r");
    case '\t': return QStringLiteral("\\t");
    default: break;
    }
    const QChar::Category category = QChar(code).category();
    if (code < 0x20 || (code >= 0x7F && code <= 0x9F) || category == QChar::Other_Format
        || category == QChar::Separator_Line || category == QChar::Separator_Paragraph || QChar::isSurrogate(code))
        return QStringLiteral("\\u%1").arg(code, 4, 16, QLatin1Char('0'));
    return {};
}

QString Escaped(const QString& text, bool doubleBackslashes)
{
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t code = text.at(i).unicode();
        // A character beyond the first plane is a pair of surrogates, shown as it is.
        if (QChar::isHighSurrogate(code) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            shown += text.mid(i++, 2);
        } else if (code == '\\') {
            shown += doubleBackslashes ? QStringLiteral("\\\\") : QStringLiteral("\\");
        } else if (const QString escape = Escape_Of(code); !escape.isEmpty()) {
            shown += escape;
        } else {
            shown += QChar(code);
        }
    }
    return shown;
}

}  // namespace

QString Escaped_Text(const QString& text)
{
    return Escaped(text, true);
}

QString Harmless_Line(const QString& line)
{
    return Escaped(line, false);
}
