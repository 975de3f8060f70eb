#include "update_dialogs/valid_ip.h"

namespace {

// Splits off the text before the first "." into `part`; false when there is no ".".
bool Take_Part(QString& rest, QString& part)
{
    const qsizetype dot = rest.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    part = rest.left(dot).trimmed();
    rest = rest.mid(dot + 1).trimmed();
    return true;
}

// Only digits convert: a part that does not is out of range, so no sign, blank or quote can pass
// into a command line.
bool In_Range(const QString& part)
{
    if (part.isEmpty())
        return false;
    int value = 0;
    for (const QChar c : part) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        value = value * 10 + (c.unicode() - '0');
        if (value > 255)
            return false;
    }
    return true;
}

}  // namespace

bool Valid_IP(const QString& text, QString& part1, QString& part2, QString& part3, QString& part4)
{
    QString rest = text.trimmed();
    if (!Take_Part(rest, part1) || !Take_Part(rest, part2) || !Take_Part(rest, part3))
        return false;
    part4 = rest;
    return In_Range(part1) && In_Range(part2) && In_Range(part3) && In_Range(part4);
}
