#pragma once

// A caption as the toolkit draws it.

#include <QString>

// A caption as it is drawn: the mark of its mnemonic left out, a doubled "&" shown once.
inline QString Drawn_Caption(const QString& caption)
{
    QString drawn;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&') && ++i >= caption.size())
            break;
        drawn.append(caption[i]);
    }
    return drawn;
}
