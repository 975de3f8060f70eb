#include "widgets/accessible_names.h"

#include "common/program_values.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>

QString Address_Field_Name(const QString& caption, int part)
{
    // Captions carry blanks for their look on screen, which a spoken name does without.
    return caption.simplified() + QStringLiteral(", ") + Text(134).arg(part);
}

void Name_Address_Fields(const std::array<QLineEdit*, 4>& fields, const QString& caption)
{
    for (int i = 0; i < 4; ++i)
        fields[i]->setAccessibleName(Address_Field_Name(caption, i + 1));
}

void Name_Drop_Down(QComboBox* list, const QString& name)
{
    const QString spoken = name.simplified();
    list->setAccessibleName(spoken);
    list->view()->setAccessibleName(spoken);
}
