/*
 * Fills a drop-down list with the hardware models so that list index equals type code.
 */
#include "device_config/hardware_list.h"

#include "device_config/parameter_set.h"

#include <QComboBox>

void Fill_Hardware_List(QComboBox* list)
{
    list->clear();
    for (const char* model : Hardware_Type_Names)
        list->addItem(QString::fromLatin1(model));
    list->setCurrentIndex(0);
}
