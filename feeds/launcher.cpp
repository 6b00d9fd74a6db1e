// SPDX-License-Identifier: GPL-3.0-or-later
#include "launcher.h"
#include "panelname.h"

#include <QCoreApplication>
#include <QSettings>

#include <algorithm>

namespace Feeds {

// Turns a profile's stored settings into a configured feeds service and gathers the reasons why
// feeds are off. start() reads settings and secrets, loads the service if there is none yet, and
// configures it; the newest state is kept so that a service loaded later still gets it.
// updateProblems() merges the problems found here with the service's own into one list, from which
// the texts and the heading are made.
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
    ownProblems.clear();
    if (!config.webEnabled && !config.mqttEnabled) {
        // Off: nothing listens and nothing connects.
        service.reset();
        // With the service gone and the own list empty, this clears whatever was shown before.
        updateProblems();
        return;
    }
    Secrets secrets;
    if (!readSecrets(config.secretsPath(*store), &secrets, &error)) {
        // Without its token the web view would be open to anyone: no feed
        // starts until the file is put right.
        ownProblems.push_back({Problem::Feeds, tr("The feeds stay off: %1").arg(error), true});
        service.reset();
        updateProblems();
        return;
    }
    if (!service) {
        // The feeds' module and its libraries come into memory only now.
        service = loadService(modulePath, levelReports, &error);
        if (!service) {
            ownProblems.push_back({Problem::Feeds, tr("The feeds stay off: %1").arg(error), true});
            updateProblems();
            return;
        }
        // Set before configure(), so that problems raised while configuring already reach
        // updateProblems().
        service->setProblemListener([this] { updateProblems(); });
    }
    // Its problems come through the listener.
    service->configure(config, secrets, profile.name(), PanelName::shown(*store, profile));
    // A service just loaded has seen no state yet; before the first one arrives, the default is
    // not passed off as real.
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

void Launcher::updateProblems()
{
    Problems now = ownProblems;
    if (service) {
        const Problems running = service->problems();
        now.insert(now.end(), running.begin(), running.end());
    }
    if (now == current)
        return;
    // Logs only what is new: with A shown and now A and B present, just B is logged.
    for (const Problem &p : now) {
        if (std::find(current.begin(), current.end(), p) == current.end())
            qWarning("%s", qPrintable(p.text));
    }
    // Replaced before the signal, so that a slot reading problems() gets the new list.
    current = now;
    emit problemsChanged();
}

QStringList Launcher::problems() const
{
    QStringList texts;
    for (const Problem &p : current)
        texts << p.text;
    return texts;
}

QString Launcher::stoppedHeading() const
{
    bool web = false;
    bool mqtt = false;
    for (const Problem &p : current) {
        if (!p.stopsFeed)
            continue;
        // A Problem::Feeds entry is neither Mqtt nor Web, so it sets both flags and gives FEEDS
        // OFF, as a Web and an Mqtt entry together do.
        web = web || p.feed != Problem::Mqtt;
        mqtt = mqtt || p.feed != Problem::Web;
    }
    if (web && mqtt)
        return tr("FEEDS OFF");
    if (web)
        return tr("WEB VIEW OFF");
    return mqtt ? tr("MQTT OFF") : QString();
}

QString Launcher::stoppedReason() const
{
    QStringList texts;
    for (const Problem &p : current)
        if (p.stopsFeed)
            texts << p.text;
    return texts.join(QLatin1Char(' '));
}

} // namespace Feeds
