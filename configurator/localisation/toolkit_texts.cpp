/*
 * Keeps at most one Qt translation installed from here: the old translator is removed first, then
 * the language name is mapped to a locale and its qtbase translation loaded.
 */
#include "localisation/toolkit_texts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

QString Toolkit_Locale_Of(const QString& languageName)
{
    if (languageName == QLatin1String("Deutsch"))
        return QStringLiteral("de");
    if (languageName == QLatin1String("Italiano"))
        return QStringLiteral("it");
    return {};
}

void Load_Toolkit_Texts(const QString& languageName)
{
    // Qt holds only a bare pointer to an installed translator, so this static keeps it alive
    // between calls.
    static std::unique_ptr<QTranslator> installed;
    if (!QCoreApplication::instance())
        return;
    if (installed)
        QCoreApplication::removeTranslator(installed.get());
    installed.reset();
    const QString locale = Toolkit_Locale_Of(languageName);
    if (locale.isEmpty())
        return;
    // Ownership passes to `installed` only after both steps succeed; otherwise the translator is
    // destroyed on return.
    auto translator = std::make_unique<QTranslator>();
    if (translator->load(QLocale(locale), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        && QCoreApplication::installTranslator(translator.get()))
        installed = std::move(translator);
}
