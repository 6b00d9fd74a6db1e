#include "translator.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

void install(QCoreApplication &app, const QString &name, const QString &directory)
{
    auto *translator = new QTranslator(&app);
    // Looks up every language of the user's list in turn (LANGUAGE, then
    // LC_ALL, LC_MESSAGES, LANG), each also without its country, so de_AT
    // finds the German file.
    if (translator->load(QLocale::system(), name, QStringLiteral("_"), directory))
        app.installTranslator(translator);
    else
        delete translator;
}

} // namespace

void installTranslators(QCoreApplication &app)
{
    install(app, QStringLiteral("talvix"), QStringLiteral(":/translations"));
    // The dialog's OK and Cancel come from Qt; its translations are a separate
    // package that may not be installed.
    install(app, QStringLiteral("qtbase"), QLibraryInfo::location(QLibraryInfo::TranslationsPath));
}
