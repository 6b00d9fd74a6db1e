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

namespace {
void nameApplication()
{
    // Lets Wayland desktops match the window to its menu entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("example.zelmark.TalvixMeters"));
    QCoreApplication::setApplicationName(QLatin1String(StoreNames::application));
    QCoreApplication::setApplicationVersion(QStringLiteral(TALVIX_VERSION));
}

// Read with a core application only: the GUI one aborts where it finds no
// display, and --help, --version and a refused command line must be
// answered over ssh and in packaging scripts too.
CommandLine readCommandLine(int &argc, char *argv[])
{
    QCoreApplication core(argc, argv);
    installTranslators(core);
    return CommandLine::parse(QCoreApplication::arguments());
}

void say(const QString &message)
{
    std::fprintf(stderr, "talvix-meters: %s\n", qPrintable(message));
}

// Started from a menu or at login, stderr is read by nobody: where there is
// a screen, the reason is shown there too.
void sayOnScreen(const QString &message)
{
    const QString platform = QGuiApplication::platformName();
    if (platform != QLatin1String("offscreen") && platform != QLatin1String("minimal"))
        QMessageBox::warning(nullptr, QLatin1String(StoreNames::application), message);
}

// A refused command line (say an autostart entry's bad profile name). A
// display named in the environment that does not answer falls back to no
// screen rather than aborting.
int refuse(int &argc, char *argv[], const QString &message)
{
    say(message);
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return 1;
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    qputenv("QT_QPA_PLATFORM", (platform.isEmpty() ? QByteArray("xcb") : platform) + ";offscreen");
    QApplication app(argc, argv);
    installTranslators(app);
    sayOnScreen(message);
    return 1;
}
} // namespace

int main(int argc, char *argv[])
{
    applyStartEnvironment();
    nameApplication();
    const CommandLine commandLine = readCommandLine(argc, argv);
    switch (commandLine.action) {
    case CommandLine::ShowHelp:
    case CommandLine::ShowVersion:
        std::fputs(qPrintable(commandLine.text), stdout);
        return 0;
    case CommandLine::Fail:
        return refuse(argc, argv, commandLine.text);
    case CommandLine::Run:
        break;
    }
    const StartOptions &options = commandLine.options;

    QApplication app(argc, argv);
    quitEventLoopOnSignals();
    installTranslators(app);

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
        say(message);
        sayOnScreen(message);
        return 2;
    }
    case InstanceLock::Failed:
        // A folder that cannot be written to stops no display; the settings
        // will not be kept either, which the first write reports.
        say(QCoreApplication::translate("main",
                                        "Cannot create the lock file %1; running without it.")
                .arg(lock.fileName()));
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
