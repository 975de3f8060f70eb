#include "outputs/escaped_text.h"

#include <QJsonArray>
#include <QJsonDocument>

QString Escaped_Text(const QString& text)
{
    // ["..."]: the string's own JSON form between its quotes.
    const QByteArray json = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    // A quote is escaped only as the JSON string's own end, which a printed line has not.
    const QString escaped = QString::fromUtf8(json.mid(2, json.size() - 4)).replace(QLatin1String("\\\""), QLatin1String("\""));
    QString shown;
    shown.reserve(escaped.size());
    for (const QChar c : escaped) {
        const char16_t code = c.unicode();
        if ((code >= 0x7F && code <= 0x9F) || c.category() == QChar::Other_Format
            || c.category() == QChar::Separator_Line || c.category() == QChar::Separator_Paragraph)
            shown += QStringLiteral("\\u%1").arg(code, 4, 16, QLatin1Char('0'));
        else
            shown += c;
    }
    return shown;
}
