#include "files/xml_input.h"

#include <QFile>
#include <algorithm>

namespace {

// Skips the construct that starts with `opening` at `at` up to the end of `closing`; -1 when
// it does not start there, the content's size when it never ends.
qsizetype Skip(QByteArrayView content, qsizetype at, QByteArrayView opening, QByteArrayView closing)
{
    if (!content.sliced(at).startsWith(opening))
        return -1;
    const qsizetype end = content.indexOf(closing, at + opening.size());
    return end < 0 ? content.size() : end + closing.size();
}

// A linear count over the markup, close enough to the parser's view to bound its work: it
// counts at least as deep as the parser would nest before the parser meets an error.
std::optional<QString> Excessive_Structure(QByteArrayView content)
{
    int depth = 0;
    qsizetype at = 0;
    while ((at = content.indexOf('<', at)) >= 0) {
        qsizetype next = Skip(content, at, "<!--", "-->");
        if (next < 0)
            next = Skip(content, at, "<![CDATA[", "]]>");
        if (next < 0)
            next = Skip(content, at, "<?", "?>");
        if (next >= 0) {
            at = next;
            continue;
        }
        // An entity may be referenced any number of times, each time expanded anew: a small file
        // could grow to gigabytes. The configurator's files never declare one.
        if (content.sliced(at).startsWith("<!ENTITY")) {
            const qsizetype lineStart = content.first(at).lastIndexOf('\n') + 1;
            return QStringLiteral("entity declarations are not accepted (line %1, column %2)")
                .arg(content.first(at).count('\n') + 1)
                .arg(at - lineStart + 1);
        }
        if (content.sliced(at).startsWith("<!")) {  // a declaration: its own markup is counted
            at += 2;
            continue;
        }
        if (content.sliced(at).startsWith("</")) {
            depth = std::max(0, depth - 1);
            at += 2;
            continue;
        }
        int attributes = 0;
        char quote = 0;
        qsizetype end = at + 1;
        for (; end < content.size(); ++end) {
            const char c = content[end];
            if (quote) {
                quote = c == quote ? 0 : quote;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '=') {
                ++attributes;
            } else if (c == '>') {
                break;
            }
        }
        if (attributes > Xml_Attribute_Limit)
            return QStringLiteral("an element has more than %1 attributes").arg(Xml_Attribute_Limit);
        if (content[end - 1] != '/' && ++depth > Xml_Depth_Limit)
            return QStringLiteral("elements are nested more than %1 levels deep").arg(Xml_Depth_Limit);
        at = end;
    }
    return std::nullopt;
}

}  // namespace

std::optional<QByteArray> Read_Xml_File(const QString& path, QString* error)
{
    QFile file(path);
    QByteArray content;
    if (file.open(QIODevice::ReadOnly))
        content = file.read(Xml_File_Size_Limit + 1);
    if (!file.isOpen() || file.error() != QFileDevice::NoError) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    if (content.size() > Xml_File_Size_Limit) {
        if (error)
            *error = QStringLiteral("it is larger than %1 bytes").arg(Xml_File_Size_Limit);
        return std::nullopt;
    }
    return content;
}

bool Parse_Xml(const QByteArray& content, QDomDocument& document, QString* error)
{
    if (const std::optional<QString> excess = Excessive_Structure(content)) {
        if (error)
            *error = *excess;
        return false;
    }
    QString message;
    int line = 0;
    int column = 0;
    if (document.setContent(content, &message, &line, &column))
        return true;
    if (error)
        *error = QStringLiteral("%1 (line %2, column %3)").arg(message).arg(line).arg(column);
    return false;
}
