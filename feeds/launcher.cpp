// SPDX-License-Identifier: GPL-3.0-or-later
#include "launcher.h"
#include "service.h"

#include <QCoreApplication>
#include <QSettings>

namespace Feeds {

QString Launcher::installedModule()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/" TALVIX_FEEDS_MODULE);
}

Launcher::Launcher(const Profile &profile, const Overrides &overrides, LevelReports *levelReports,
                   const QString &modulePath, QObject *parent)
    : QObject(parent), profile(profile), overrides(overrides), levelReports(levelReports),
      modulePath(modulePath)
{
}

Launcher::~Launcher() = default;

void Launcher::start()
{
    const std::unique_ptr<QSettings> store = profile.openSettings();
    Config config = Config::load(*store);
    QString error;
    // Checked when the command line was read.
    applyOverrides(overrides, &config, &error);
    if (!config.webEnabled && !config.mqttEnabled) {
        // Off: nothing listens and nothing connects.
        service.reset();
        return;
    }
    Secrets secrets;
    if (!readSecrets(config.secretsPath(*store), &secrets, &error)) {
        // Without its token the web view would be open to anyone: no feed
        // starts until the file is put right.
        qWarning("%s", qPrintable(tr("The feeds stay off: %1").arg(error)));
        service.reset();
        return;
    }
    if (!service) {
        // The feeds' module and its libraries come into memory only now.
        service = loadService(modulePath, levelReports, &error);
        if (!service) {
            qWarning("%s", qPrintable(tr("The feeds stay off: %1").arg(error)));
            return;
        }
    }
    const QStringList problems = service->configure(config, secrets, profile.name());
    for (const QString &problem : problems)
        qWarning("%s", qPrintable(problem));
    if (haveState)
        service->setState(state);
}

void Launcher::reload()
{
    start();
}

void Launcher::setState(const State &s)
{
    state = s;
    haveState = true;
    if (service)
        service->setState(state);
}

} // namespace Feeds
