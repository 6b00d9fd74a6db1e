// SPDX-License-Identifier: GPL-3.0-or-later
// What the window hands the web view and the MQTT feed: the state it shows.
// The level reports reach the feeds from Callback (feedLevels), without the
// GUI thread. Nothing comes back.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "service.h"

#include <QCoreApplication>
#include <QSettings>

void MainWindow::startFeeds()
{
    const std::unique_ptr<QSettings> store = startOptions.profile.openSettings();
    Feeds::Config config = Feeds::Config::load(*store);
    QString error;
    // Checked when the command line was read.
    Feeds::applyOverrides(startOptions.feeds, &config, &error);
    if (!config.webEnabled && !config.mqttEnabled) {
        // Off: nothing listens and nothing connects.
        delete feedHub;
        feedHub = nullptr;
        return;
    }
    Feeds::Secrets secrets;
    if (!Feeds::readSecrets(config.secretsPath(*store), &secrets, &error)) {
        // Without its token the web view would be open to anyone: no feed
        // starts until the file is put right.
        qWarning("%s", qPrintable(tr("The feeds stay off: %1").arg(error)));
        delete feedHub;
        feedHub = nullptr;
        return;
    }
    if (!feedHub) {
        // The feeds' module and its libraries come into memory only now.
        const QString module =
            QCoreApplication::applicationDirPath() + QStringLiteral("/" TALVIX_FEEDS_MODULE);
        std::unique_ptr<Feeds::Service> feeds = Feeds::loadService(module, &feedLevels, &error);
        if (!feeds) {
            qWarning("%s", qPrintable(tr("The feeds stay off: %1").arg(error)));
            return;
        }
        feedHub = feeds.release();
    }
    const QStringList problems = feedHub->configure(config, secrets, startOptions.profile.name());
    for (const QString &problem : problems)
        qWarning("%s", qPrintable(problem));
    publishFeedState(shownNow());
}

void MainWindow::publishFeedState(const ShownState &shown)
{
    if (!feedHub)
        return;
    Feeds::State s;
    s.online = shown.online;
    for (size_t i = 0; i < s.modules.size(); ++i) {
        const ShownModule &from = shown.modules[i];
        Feeds::Module &m = s.modules[i];
        m.on = from.on;
        m.second = from.second;
        m.colours = from.codes;
        m.voicetrack = from.voicetrack;
        m.caption = from.caption;
    }
    s.lamps = shown.lamps;
    s.micSince = shown.micSince;
    s.silenceThreshold = shown.silenceThreshold;
    s.silenceLeft = shown.silenceMarks[0];
    s.silenceRight = shown.silenceMarks[1];
    feedHub->setState(s);
}
