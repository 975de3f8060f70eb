#pragma once

// Names that screen readers speak for controls that show no caption of their own.

#include <QString>
#include <array>

class QComboBox;
class QLineEdit;

// The name of a part of what `caption` captions, such as "Hardware Type, Collapse" for the button
// that folds the group "Hardware Type".
QString Part_Name(const QString& caption, const QString& part);

// The name of field `part` (1 to 4) of an address whose row is captioned `caption`, such as
// "IP ADDRESS, part 1"; text 134 gives the place in the chosen language.
QString Address_Field_Name(const QString& caption, int part);

// Names the four fields of an address row after its caption.
void Name_Address_Fields(const std::array<QLineEdit*, 4>& fields, const QString& caption);

// Names a drop-down list, closed and open, by `name` (its label's text), never by its value.
void Name_Drop_Down(QComboBox* list, const QString& name);
