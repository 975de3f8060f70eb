/*
 * Walks the command string once, gathering characters into a word that an unquoted blank or the
 * end of the string closes.
 */
#include "launch/command_words.h"

QStringList Split_Command_Line(const QString& commandLine)
{
    QStringList words;
    QString word;
    bool inWord = false;  // also after a quote, so that "" gives an empty argument
    bool quoted = false;
    for (const QChar c : commandLine) {
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
            inWord = true;
        } else if (!quoted && (c == QLatin1Char(' ') || c == QLatin1Char('\t'))) {
            if (inWord)
                words.append(word);
            word.clear();
            inWord = false;
        } else {
            word.append(c);
            inWord = true;
        }
    }
    // An unclosed quote loses nothing: `"a b` gives the one argument `a b`.
    if (inWord)
        words.append(word);
    return words;
}
