// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "config.h"
#include "feedstate.h"
#include "profile.h"

#include <QObject>
#include <QString>

#include <memory>

namespace Feeds {

class LevelReports;
class Service;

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

private:
    const Profile profile;
    const Overrides overrides;
    LevelReports *const levelReports;
    const QString modulePath;
    std::unique_ptr<Service> service;
    State state;
    bool haveState = false;
};

} // namespace Feeds
