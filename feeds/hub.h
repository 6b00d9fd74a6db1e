// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "config.h"
#include "feedstate.h"
#include "service.h"

#include <QObject>
#include <QStringList>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace Feeds {

class LevelReports;
class MqttPublisher;
class WebServer;

// The feeds as the window sees them: a configuration and the state it shows,
// handed over on the GUI thread, and the level reports, which the feeds take
// from the console library's thread as they arrive. Nothing comes back: the
// feeds cannot reach the console.
class Hub : public QObject, public Service
{
    Q_OBJECT

public:
    // The reports must outlive the hub.
    explicit Hub(LevelReports *levelReports = nullptr, QObject *parent = nullptr);
    ~Hub() override;

    // Starts, restarts or stops each feed as the configuration asks.
    // Problems (a port in use, a secrets file open to others) are returned
    // for the user; a feed that cannot start stays off. Never waits for a
    // client: feeds that go are stopped on a thread of their own. A web view
    // whose port is still held by the one going away starts once it is free.
    QStringList configure(const Config &config, const Secrets &secrets, const QString &profile,
                          const QString &panelName) override;
    // Hands the running feeds to a background thread that stops them.
    void stop();
    // Feeds handed away by stop() and not yet gone.
    int retiringCount() const;

    bool webRunning() const;
    quint16 webPort() const;
    bool mqttRunning() const;

    Problems problems() const override;
    void setProblemListener(std::function<void()> listener) override;

public slots:
    void setState(const Feeds::State &state) override;

private:
    struct Retiring
    {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    bool startWeb(QString *problem);
    void retryWeb();
    void startMqtt();
    void reap(bool wait);
    void listenToLevels();
    void problemsChanged();

    LevelReports *const levelReports;
    int levelListener = 0;

    std::vector<Retiring> retiring;
    // Kept while the web view waits for its port to be let go.
    struct WebPending;
    std::unique_ptr<WebPending> pendingWeb;
    // Started once the feed it replaces has said goodbye, so the broker
    // keeps "online" and not the old link's "offline".
    struct MqttPending;
    std::unique_ptr<MqttPending> pendingMqtt;
    std::unique_ptr<WebServer> web;
    std::unique_ptr<MqttPublisher> mqtt;
    State state;
    bool haveState = false;
    // Why a feed asked for does not run; the running publisher says its own.
    QString webProblem;
    QString mqttProblem;
    std::function<void()> problemListener;
};

// The web page, as it is built into the program.
QByteArray pageHtml();

} // namespace Feeds

Q_DECLARE_METATYPE(Feeds::State)
