#pragma once

// The one rule for reading a value element, which the settings and the parameter file share.

#include <QDomElement>
#include <QString>
#include <optional>

// The text of a value element in the configurator's XML files. An element that holds nothing
// has the empty text; one that holds a single text (character data included) has that text.
// A missing element, or one with any other content, has no readable text.
std::optional<QString> Element_Text(const QDomElement& element);
