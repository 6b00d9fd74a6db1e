// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "config.h"
#include "feedstate.h"
#include "profile.h"
#include "service.h"

#include <QObject>
#include <QString>

#include <memory>

namespace Feeds {

class LevelReports;

// The feeds as the window starts them: their settings from the profile's
// store with the command line laid over them, the secrets beside the store,
// and the module that runs them, loaded only once a feed is switched on.
class Launcher : public QObject
{
    Q_OBJECT

public:
    // The module where the install puts it, relative to the program.
    static QString installedModule();

    // The reports must outlive the launcher; the overrides were checked when
    // the command line was read.
    Launcher(const Profile &profile, const Overrides &overrides, LevelReports *levelReports,
             const QString &modulePath = installedModule(), QObject *parent = nullptr);
    // The feeds say their last word (the link going offline) before it returns.
    ~Launcher() override;

    // Runs the feeds as the settings ask: none, and no module, while both
    // are off.
    void start();
    // The same after the settings changed: what runs is stopped or
    // restarted as they now ask.
    void reload();
    // The state the window shows; kept for feeds that start later.
    void setState(const State &state);

    // A feed runs, or is on its way.
    bool isRunning() const { return service != nullptr; }

    // What keeps the feeds asked for from their work now, each in one
    // sentence; each is said on stderr once, as it comes.
    QStringList problems() const;
    // While a feed asked for does not run: which, as a heading ("MQTT OFF"),
    // and why; empty while each runs or keeps trying.
    QString stoppedHeading() const;
    QString stoppedReason() const;

signals:
    void problemsChanged();

private:
    // Takes the service's problems with our own, saying the new ones.
    void updateProblems();

    const Profile profile;
    const Overrides overrides;
    LevelReports *const levelReports;
    const QString modulePath;
    std::unique_ptr<Service> service;
    State state;
    bool haveState = false;
    // The secrets file or the module, which keep every feed off.
    Problems ownProblems;
    Problems current;
};

} // namespace Feeds
