// SPDX-License-Identifier: GPL-3.0-or-later
#include "translator.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

void installTranslators(QCoreApplication &app)
{
    auto *own = new QTranslator(&app);
    // Tries each language of the user's list in turn, each also without its
    // country, so that de_AT finds the German file.
    if (!own->load(QLocale::system(), QStringLiteral("talvix"), QStringLiteral("_"),
                   QStringLiteral(":/translations"))) {
        // English throughout, with its plural forms ("1 second").
        if (own->load(QStringLiteral("talvix_en"), QStringLiteral(":/translations")))
            app.installTranslator(own);
        else
            delete own;
        return;
    }
    app.installTranslator(own);

    // Qt's own texts (the dialog's OK and Cancel) follow in the language just
    // found: a locale without a translation of ours stays English throughout
    // rather than mixing English texts with translated buttons. Qt's
    // translations are a separate package that may not be installed.
    auto *qt = new QTranslator(&app);
    if (qt->load(QLocale(own->language()), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::location(QLibraryInfo::TranslationsPath)))
        app.installTranslator(qt);
    else
        delete qt;
}
