#pragma once

// serupdate's status words, verdicts and notes as a person sees them, in the chosen language.

#include <QString>

// serupdate's status words and the verdicts of its records are fixed English words, kept so in the
// history file; a person sees them in the chosen language. A word this program does not know (a
// newer updater's, or "OK", which every language keeps) is shown as it is.
QString Shown_Status_Word(const QString& word);
QString Shown_Verdict(const QString& verdict);
// A history row's note: the cause of a run's failure that serupdate names (such as "port lost")
// becomes what happened and what to do; any other note is shown as it is.
QString Shown_Note(const QString& note);
