// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "config.h"
#include "feedstate.h"

#include <QString>
#include <QStringList>
#include <QtPlugin>

#include <functional>
#include <memory>
#include <vector>

namespace Feeds {

class LevelReports;

// What keeps a feed from running as asked, in one sentence for the user.
struct Problem
{
    enum Feed
    {
        Web,
        Mqtt,
        // Both: the secrets file or the module.
        Feeds
    };
    Feed feed = Feeds;
    QString text;
    // The feed does not run until its settings change (a port in use);
    // otherwise it keeps trying (a broker away).
    bool stopsFeed = false;

    bool operator==(const Problem &o) const
    {
        return feed == o.feed && text == o.text && stopsFeed == o.stopsFeed;
    }
};
using Problems = std::vector<Problem>;

// The running feeds as the window drives them. The web view and MQTT, with
// the libraries they bring (civetweb, libmosquitto, OpenSSL), live in a
// module of their own that is loaded only when a feed is switched on: with
// both off, as by default, none of it is in the program's memory.
class Service
{
public:
    virtual ~Service() = default;
    // Starts, restarts or stops each feed as the configuration asks, and
    // returns the problems for the user. The panel's name (empty: the
    // product's) is the device's name for the feeds' peers.
    virtual QStringList configure(const Config &config, const Secrets &secrets,
                                  const QString &profile, const QString &panelName) = 0;
    // The state the window shows, on the GUI thread.
    virtual void setState(const State &state) = 0;
    // What keeps each running feed from its work now, and what became of
    // the problems configure() returned; called on the GUI thread whenever
    // that changes.
    virtual Problems problems() const = 0;
    virtual void setProblemListener(std::function<void()> listener) = 0;
};

// What the module offers: the feeds, taking the level reports, which must
// outlive them.
class ServiceFactory
{
public:
    virtual ~ServiceFactory() = default;
    virtual std::unique_ptr<Service> create(LevelReports *levelReports) = 0;
};

// Loads the module at path (it stays loaded for the rest of the run) and
// makes the feeds; null, with the reason, when the file is missing or is not
// this program's module.
std::unique_ptr<Service> loadService(const QString &path, LevelReports *levelReports,
                                     QString *error);

} // namespace Feeds

// Goes up with every change of the interface: a program refuses a module
// of another version rather than call into it.
#define TalvixFeedsServiceFactory_iid "example.zelmark.TalvixMeters.FeedsModule/2"
Q_DECLARE_INTERFACE(Feeds::ServiceFactory, TalvixFeedsServiceFactory_iid)
