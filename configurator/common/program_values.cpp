/*
 * Creates the program-wide values on the first call, hands out a reference to them, and looks up
 * texts and joins paths.
 */
#include "common/program_values.h"

ProgramValues& UComon()
{
    static ProgramValues values;
    return values;
}

QString Text(int index)
{
    const QStringList& texts = UComon().Texts;
    return index >= 0 && index < texts.size() ? texts.at(index) : QString();
}

QString Join_Path(const QString& folder, const QString& name)
{
    return folder + QLatin1Char('/') + name;
}
