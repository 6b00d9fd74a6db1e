// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "feedstate.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

#include <map>
#include <memory>

namespace Feeds {

// Publishes the state to an MQTT broker as retained topics under a prefix,
// through libmosquitto. The broker's socket, name look-up and reconnects all
// live on threads of their own; the GUI thread only hands over values. Each
// topic keeps its newest payload only, so a broker that is gone or slow
// costs a bounded amount of memory, and the whole state goes out again on
// every reconnect.
class MqttPublisher
{
public:
    struct Options
    {
        QString host = QStringLiteral("localhost");
        quint16 port = 1883;
        QString user;
        QByteArray password;
        // With TLS the broker's certificate is always verified, against the
        // CA file or, without one, the system's certificates.
        bool tls = false;
        QString caFile;
        QString prefix = QStringLiteral("talvix/default");
        // Levels every so many milliseconds; 0: no levels.
        int levelIntervalMs = 0;
        // Retained announcements that home automation reads to offer the
        // lamps and the microphone time as entities of one device. Off, the
        // announcements this device made before are taken back at every
        // connection, whenever they were made.
        bool discovery = false;
        // The device: only [a-zA-Z0-9_-] in its node, which names its topics.
        QString nodeId = QStringLiteral("talvix_default");
        QString deviceName;
        // Empty: not said.
        QString version;
    };

    MqttPublisher();
    ~MqttPublisher();
    MqttPublisher(const MqttPublisher &) = delete;
    MqttPublisher &operator=(const MqttPublisher &) = delete;

    bool start(const Options &options, QString *error);
    // Called, from any thread, whenever problem() changes; set before start.
    void setProblemListener(std::function<void()> listener);
    void stop();
    bool isRunning() const;
    bool isConnected() const;
    // Why no connection is made, in one sentence for the user (nothing
    // listens, a refused log-in, a certificate that does not verify); empty
    // once connected. Never holds a secret.
    QString problem() const;
    // True while the feed cannot run at all with these options (TLS that
    // cannot be set up), rather than trying again.
    bool problemStopsFeed() const;

    // One failed attempt to reach the broker, as libmosquitto told it: its
    // return code, errno where that code says so, the broker's refusal
    // (CONNACK code, -1 for none) and the error lines it logged.
    struct Attempt
    {
        int rc = 0;
        int errnum = 0;
        int connack = -1;
        QStringList logged;
        // Connected and answered before it failed: a broker that went away.
        bool answered = false;
        bool timedOut = false;
    };
    // What the user is told about it, in our words; empty for a broker that
    // went away after answering (the next attempt says why, if it fails).
    static QString attemptProblem(const Options &options, const Attempt &attempt);

    // Never waits for the broker. The state comes from the GUI thread, the
    // levels from any thread, as each report arrives.
    void publishState(const State &state, int64_t nowMs);
    void publishLevels(const Levels &levels);

    // Topic (below the prefix) and payload of every retained topic for a state.
    static std::map<QString, QByteArray> retainedTopics(const State &state);
    // The whole topic and payload of each announcement for home automation.
    static std::map<QString, QByteArray> discoveryTopics(const Options &options);
    // A node for the announcements' topics, made from a profile's name.
    static QString nodeId(const QString &profile);

    struct Private;

private:
    std::unique_ptr<Private> d;
};

} // namespace Feeds
