/*
 * Keeps the shared values in one object and looks texts up there by checked index.
 */
#include "common/program_values.h"

ProgramValues& Program_Values()
{
    // Built on the first call.
    static ProgramValues values;
    return values;
}

QString Text(int index)
{
    const QStringList& texts = Program_Values().Texts;
    return index >= 0 && index < texts.size() ? texts.at(index) : QString();
}

QString Join_Path(const QString& folder, const QString& name)
{
    return folder + QLatin1Char('/') + name;
}
