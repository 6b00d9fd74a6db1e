// SPDX-License-Identifier: GPL-3.0-or-later
#include "hub.h"
#include "mqttpublisher.h"
#include "webserver.h"

#include <QDateTime>
#include <QFile>
#include <QHostAddress>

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

Hub::Hub(QObject *parent) : QObject(parent)
{
    qRegisterMetaType<Feeds::State>();
    qRegisterMetaType<Feeds::Levels>();
}

Hub::~Hub()
{
    stop();
}

QStringList Hub::configure(const Config &config, const Secrets &secrets, const QString &profile)
{
    QStringList problems;
    stop();

    if (config.webEnabled) {
        WebServer::Options o;
        o.address = config.webAddress;
        o.port = config.webPort;
        o.token = secrets.accessToken;
        o.maxClients = config.webMaxClients;
        o.page = pageHtml();
        QString error;
        if (QHostAddress(o.address).protocol() != QAbstractSocket::IPv4Protocol) {
            problems << tr("The web view needs an IPv4 address to listen on, not \"%1\".")
                            .arg(o.address);
        } else {
            web = std::make_unique<WebServer>();
            if (!web->start(o, &error)) {
                problems << tr("The web view cannot listen on %1 port %2: %3")
                                .arg(o.address)
                                .arg(o.port)
                                .arg(error);
                web.reset();
            } else if (haveState) {
                web->publishState(state);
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
        mqtt = std::make_unique<MqttPublisher>();
        if (haveState)
            mqtt->publishState(state, QDateTime::currentMSecsSinceEpoch());
        QString error;
        if (!mqtt->start(o, &error)) {
            problems << tr("MQTT cannot start: %1").arg(error);
            mqtt.reset();
        }
    }
    return problems;
}

void Hub::stop()
{
    web.reset();
    mqtt.reset();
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
    state = s;
    haveState = true;
    if (web)
        web->publishState(state);
    if (mqtt)
        mqtt->publishState(state, QDateTime::currentMSecsSinceEpoch());
}

void Hub::setLevels(const Levels &levels)
{
    if (web)
        web->publishLevels(levels, QDateTime::currentMSecsSinceEpoch());
    if (mqtt)
        mqtt->publishLevels(levels);
}

} // namespace Feeds
