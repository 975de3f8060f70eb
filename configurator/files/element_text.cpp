/*
 * Tells an empty value from an unreadable one by the element's child nodes.
 */
#include "files/element_text.h"

std::optional<QString> Element_Text(const QDomElement& element)
{
    if (element.isNull())
        return std::nullopt;
    const QDomNodeList children = element.childNodes();
    if (children.isEmpty())
        return QString();
    // A comment beside the text makes it unreadable.
    if (children.size() == 1 && children.at(0).isText())
        return children.at(0).nodeValue();
    return std::nullopt;
}
