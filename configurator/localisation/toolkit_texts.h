#pragma once

// The toolkit's own texts (the buttons of message boxes, the file dialog) follow the language
// chosen: Qt's translations for it, which Debian ships in qt6-translations-l10n.

#include <QString>

// The locale of the toolkit's translation for one of the shipped languages, such as "de" for
// "Deutsch"; empty for English and for a language the toolkit has no translation for.
QString Toolkit_Locale_Of(const QString& languageName);

// Puts the toolkit's translation for `languageName` in place of the one before; without one (or
// with none installed) its texts are English. Every window is told of the change.
void Load_Toolkit_Texts(const QString& languageName);
