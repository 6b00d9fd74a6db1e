// SPDX-License-Identifier: GPL-3.0-or-later
#include "hub.h"
#include "levelreports.h"
#include "mqttpublisher.h"
#include "webserver.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

static void initPageResource()
{
    Q_INIT_RESOURCE(feedpage);
}

namespace Feeds {

QByteArray pageHtml()
{
    initPageResource();
    QFile file(QStringLiteral(":/feeds/page.html"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct Hub::WebPending
{
    WebServer::Options options;
    QElapsedTimer since;
};

struct Hub::MqttPending
{
    MqttPublisher::Options options;
};

Hub::Hub(LevelReports *levelReports, QObject *parent) : QObject(parent), levelReports(levelReports)
{
    qRegisterMetaType<Feeds::State>();
}

// The reports go straight to the running feeds, each of which takes what it
// needs on its own thread; called again whenever a feed comes or goes.
void Hub::listenToLevels()
{
    if (levelListener) {
        levelReports->unlisten(levelListener);
        levelListener = 0;
    }
    if (!levelReports || (!web && !mqtt))
        return;
    WebServer *w = web.get();
    MqttPublisher *m = mqtt.get();
    if (w)
        w->publishLevels(levelReports->newest());
    levelListener = levelReports->listen([w, m](const Levels &levels) {
        if (w)
            w->publishLevels(levels);
        if (m)
            m->publishLevels(levels);
    });
}

Hub::~Hub()
{
    stop();
    // The last word of each feed (the link going offline) is said before
    // the program ends; the window is gone by now, so nothing freezes.
    reap(true);
}

void Hub::reap(bool wait)
{
    for (auto it = retiring.begin(); it != retiring.end();) {
        if (wait || it->done->load()) {
            it->thread.join();
            it = retiring.erase(it);
        } else {
            ++it;
        }
    }
}

int Hub::retiringCount() const
{
    int n = 0;
    for (const Retiring &r : retiring)
        n += !r.done->load();
    return n;
}

bool Hub::startWeb(QString *problem)
{
    web = std::make_unique<WebServer>();
    QString error;
    if (!web->start(pendingWeb->options, &error)) {
        web.reset();
        // civetweb's own words for a port that another program holds.
        if (error.contains(QLatin1String("Failed to setup server ports")))
            error = tr("the port is in use, or the address is not one of this machine's");
        *problem = tr("The web view cannot listen on %1 port %2: %3.")
                       .arg(pendingWeb->options.address)
                       .arg(pendingWeb->options.port)
                       .arg(error);
        return false;
    }
    pendingWeb.reset();
    if (haveState)
        web->publishState(state);
    listenToLevels();
    return true;
}

// A web view that goes away lets its port go only after civetweb's own
// threads have seen the stop; until then the new one tries again, off the
// GUI thread's back.
void Hub::retryWeb()
{
    if (!pendingWeb)
        return;
    reap(false);
    QString problem;
    if (startWeb(&problem))
        return;
    if (retiring.empty() || pendingWeb->since.hasExpired(10000)) {
        webProblem = problem;
        pendingWeb.reset();
        problemsChanged();
        return;
    }
    QTimer::singleShot(50, this, &Hub::retryWeb);
}

QStringList Hub::configure(const Config &config, const Secrets &secrets, const QString &profile,
                           const QString &panelName)
{
    QStringList problems;
    stop();
    webProblem.clear();
    mqttProblem.clear();

    if (config.webEnabled) {
        WebServer::Options o;
        o.address = config.webAddress;
        o.port = config.webPort;
        o.token = secrets.accessToken;
        o.maxClients = config.webMaxClients;
        o.hosts = config.webHosts;
        o.page = pageHtml();
        QString badAddress;
        if (!checkWebAddress(o.address, &badAddress)) {
            problems << badAddress;
            webProblem = badAddress;
        } else {
            pendingWeb = std::make_unique<WebPending>();
            pendingWeb->options = o;
            pendingWeb->since.start();
            QString problem;
            if (!startWeb(&problem)) {
                if (retiring.empty()) {
                    problems << problem;
                    webProblem = problem;
                    pendingWeb.reset();
                } else {
                    QTimer::singleShot(50, this, &Hub::retryWeb);
                }
            }
        }
    }

    if (config.mqttEnabled) {
        MqttPublisher::Options o;
        o.host = config.mqttHost;
        o.port = config.mqttPort;
        o.user = config.mqttUser;
        o.password = secrets.mqttPassword;
        o.tls = config.mqttTls;
        o.caFile = config.mqttCaFile;
        o.prefix = config.topicPrefix(profile);
        o.levelIntervalMs = config.mqttLevelIntervalMs;
        o.discovery = config.mqttDiscovery;
        o.nodeId = MqttPublisher::nodeId(profile);
        o.deviceName = panelName;
        o.version = QCoreApplication::applicationVersion();
        pendingMqtt = std::make_unique<MqttPending>();
        pendingMqtt->options = o;
        if (retiringCount() == 0)
            startMqtt();
        else
            QTimer::singleShot(50, this, &Hub::startMqtt);
        if (!mqttProblem.isEmpty())
            problems << mqttProblem;
    }
    problemsChanged();
    return problems;
}

void Hub::startMqtt()
{
    if (!pendingMqtt)
        return;
    if (retiringCount() > 0) {
        QTimer::singleShot(50, this, &Hub::startMqtt);
        return;
    }
    reap(false);
    mqtt = std::make_unique<MqttPublisher>();
    if (haveState)
        mqtt->publishState(state, QDateTime::currentMSecsSinceEpoch());
    // From the publisher's threads: the hub looks again on its own.
    mqtt->setProblemListener([this] {
        QMetaObject::invokeMethod(
            this, [this] { problemsChanged(); }, Qt::QueuedConnection);
    });
    QString error;
    if (!mqtt->start(pendingMqtt->options, &error)) {
        mqttProblem = tr("MQTT is off: %1.").arg(error);
        mqtt.reset();
        problemsChanged();
    }
    pendingMqtt.reset();
    listenToLevels();
}

Problems Hub::problems() const
{
    Problems all;
    if (!webProblem.isEmpty())
        all.push_back({Problem::Web, webProblem, true});
    if (!mqttProblem.isEmpty())
        all.push_back({Problem::Mqtt, mqttProblem, true});
    else if (mqtt && !mqtt->problem().isEmpty())
        all.push_back({Problem::Mqtt, mqtt->problem(), mqtt->problemStopsFeed()});
    return all;
}

void Hub::setProblemListener(std::function<void()> listener)
{
    problemListener = std::move(listener);
}

void Hub::problemsChanged()
{
    if (problemListener)
        problemListener();
}

void Hub::stop()
{
    pendingWeb.reset();
    pendingMqtt.reset();
    reap(false);
    // Before the feeds go: the listener reaches them without a lock of ours.
    if (levelListener) {
        levelReports->unlisten(levelListener);
        levelListener = 0;
    }
    if (!web && !mqtt)
        return;
    // Its problems are no longer ours to tell; a call under way ends first.
    if (mqtt)
        mqtt->setProblemListener(nullptr);
    // Stopping waits for civetweb's threads and the broker's goodbye, up to
    // a couple of seconds with clients connected: never on this thread.
    auto done = std::make_shared<std::atomic<bool>>(false);
    // Moved, not shared: no last reference may be dropped on this thread.
    std::thread thread([oldWeb = std::move(web), oldMqtt = std::move(mqtt), done]() mutable {
        oldWeb.reset();
        oldMqtt.reset();
        done->store(true);
    });
    retiring.push_back({std::move(thread), done});
}

bool Hub::webRunning() const
{
    return web != nullptr;
}

quint16 Hub::webPort() const
{
    return web ? web->port() : 0;
}

bool Hub::mqttRunning() const
{
    return mqtt != nullptr;
}

void Hub::setState(const State &s)
{
    if (haveState && s == state)
        return;
    // The console's last levels do not outlast it: the window's bars fall
    // at a loss, and the feeds' levels go to the floor.
    if (levelReports && state.online && !s.online)
        levelReports->report(floorLevels);
    state = s;
    haveState = true;
    if (web)
        web->publishState(state);
    if (mqtt)
        mqtt->publishState(state, QDateTime::currentMSecsSinceEpoch());
}

} // namespace Feeds
