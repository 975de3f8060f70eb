/*
 * Builds spoken names from captions and sets them on address fields and drop-down lists, which
 * show no caption of their own.
 */
#include "widgets/accessible_names.h"

#include "common/program_values.h"
#include "widgets/list_accessibility.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>

QString Part_Name(const QString& caption, const QString& part)
{
    // Captions carry blanks for their look on screen, which a spoken name does without.
    return caption.simplified() + QStringLiteral(", ") + part;
}

QString Address_Field_Name(const QString& caption, int part)
{
    // Text 134 needs a %1 place, which the number fills.
    return Part_Name(caption, Text(134).arg(part));
}

void Name_Address_Fields(const std::array<QLineEdit*, 4>& fields, const QString& caption)
{
    // Fields must come in reading order, since the index gives the spoken number.
    for (int i = 0; i < 4; ++i)
        fields[i]->setAccessibleName(Address_Field_Name(caption, i + 1));
}

void Name_Drop_Down(QComboBox* list, const QString& name)
{
    Use_Named_List_Interfaces();
    const QString spoken = name.simplified();
    list->setAccessibleName(spoken);
    // The opened list is a widget of its own and needs the name too.
    list->view()->setAccessibleName(spoken);
}
