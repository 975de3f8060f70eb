/*
 * Narrows the view without copying, so the result is valid only while the caller's characters are.
 */
#include "localisation/blank_trim.h"

QStringView Trim_Blanks(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].unicode() <= 32)
        ++begin;
    while (end > begin && text[end - 1].unicode() <= 32)
        --end;
    return text.sliced(begin, end - begin);
}
