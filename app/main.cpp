// SPDX-License-Identifier: GPL-3.0-or-later
#include "instancelock.h"
#include "mainwindow.h"
#include "startenvironment.h"
#include "startoptions.h"
#include "translator.h"
#include "unixsignals.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>

int main(int argc, char *argv[])
{
    applyStartEnvironment();
    QApplication app(argc, argv);
    // Lets Wayland desktops match the window to its menu entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("example.zelmark.TalvixMeters"));
    QCoreApplication::setApplicationName(QLatin1String(StoreNames::application));
    QCoreApplication::setApplicationVersion(QStringLiteral(TALVIX_VERSION));
    quitEventLoopOnSignals();
    installTranslators(app);

    const CommandLine commandLine = CommandLine::parse(QCoreApplication::arguments());
    switch (commandLine.action) {
    case CommandLine::ShowHelp:
    case CommandLine::ShowVersion:
        std::fputs(qPrintable(commandLine.text), stdout);
        return 0;
    case CommandLine::Fail:
        std::fprintf(stderr, "talvix-meters: %s\n", qPrintable(commandLine.text));
        return 1;
    case CommandLine::Run:
        break;
    }
    const StartOptions &options = commandLine.options;

    // Taken before the window exists: a second instance must neither bind
    // the first one's receive port nor write its settings file.
    InstanceLock lock(options.profile);
    switch (lock.acquire()) {
    case InstanceLock::Acquired:
        break;
    case InstanceLock::HeldByOther: {
        const QString message =
            QCoreApplication::translate("main", "Talvix Meters is already running with the "
                                                "profile \"%1\" (process %2).")
                .arg(options.profile.name())
                .arg(lock.holderPid());
        std::fprintf(stderr, "talvix-meters: %s\n", qPrintable(message));
        // Started from a menu or at login, stderr is read by nobody.
        const QString platform = QGuiApplication::platformName();
        if (platform != QLatin1String("offscreen") && platform != QLatin1String("minimal"))
            QMessageBox::warning(nullptr, QLatin1String(StoreNames::application), message);
        return 2;
    }
    case InstanceLock::Failed:
        // A folder that cannot be written to stops no display; the settings
        // will not be kept either, which the first write reports.
        std::fprintf(stderr, "talvix-meters: %s\n",
                     qPrintable(QCoreApplication::translate(
                                    "main", "Cannot create the lock file %1; running without it.")
                                    .arg(lock.fileName())));
        break;
    }

    int code = 0;
    {
        // Destroyed before the application: the destructor saves the settings
        // and closes the console link, and both still need the application.
        MainWindow window(options);
        window.show();
        code = app.exec();
    }
    return code;
}
