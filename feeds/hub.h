// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "config.h"
#include "feedstate.h"

#include <QObject>
#include <QStringList>

#include <memory>

namespace Feeds {

class MqttPublisher;
class WebServer;

// The feeds as the window sees them: a configuration, the state it shows and
// the levels it receives, all handed over on the GUI thread. Nothing comes
// back: the feeds cannot reach the console.
class Hub : public QObject
{
    Q_OBJECT

public:
    explicit Hub(QObject *parent = nullptr);
    ~Hub() override;

    // Starts, restarts or stops each feed as the configuration asks.
    // Problems (a port in use, a secrets file open to others) are returned
    // for the user; a feed that cannot start stays off.
    QStringList configure(const Config &config, const Secrets &secrets, const QString &profile);
    void stop();

    bool webRunning() const;
    quint16 webPort() const;
    bool mqttRunning() const;

public slots:
    void setState(const Feeds::State &state);
    void setLevels(const Feeds::Levels &levels);

private:
    std::unique_ptr<WebServer> web;
    std::unique_ptr<MqttPublisher> mqtt;
    State state;
    bool haveState = false;
};

// The web page, as it is built into the program.
QByteArray pageHtml();

} // namespace Feeds

Q_DECLARE_METATYPE(Feeds::State)
Q_DECLARE_METATYPE(Feeds::Levels)
