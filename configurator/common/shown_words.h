#pragma once

#include <QString>

// serupdate's status words and the verdicts of its records are fixed English words, kept so in the
// history file; a person sees them in the chosen language. A word this program does not know (a
// newer updater's, or "OK", which every language keeps) is shown as it is.
QString Shown_Status_Word(const QString& word);
QString Shown_Verdict(const QString& verdict);
