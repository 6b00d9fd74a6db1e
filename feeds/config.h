// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

class QCommandLineParser;
class QSettings;

namespace Feeds {

// The defaults of the feeds, each written once.
constexpr quint16 defaultWebPort = 8470;
constexpr int defaultWebClients = 16;
constexpr quint16 defaultMqttPort = 1883;
constexpr quint16 defaultMqttTlsPort = 8883;

// Where and whether the feeds run. Both are off until switched on. Secrets
// are not part of it: they live in a file of their own (see Secrets).
struct Config
{
    bool webEnabled = false;
    QString webAddress = QStringLiteral("127.0.0.1");
    quint16 webPort = defaultWebPort;
    int webMaxClients = defaultWebClients;
    // Names a request may give as its Host beside an IP address, this
    // machine's own names and localhost (see WebServer).
    QStringList webHosts;

    bool mqttEnabled = false;
    QString mqttHost = QStringLiteral("localhost");
    quint16 mqttPort = defaultMqttPort;
    QString mqttUser;
    bool mqttTls = false;
    QString mqttCaFile;
    // Empty: talvix/<profile>.
    QString mqttPrefix;
    // 0: no levels over MQTT.
    int mqttLevelIntervalMs = 0;
    // Announces the lamps and the microphone time to home automation; off,
    // what an earlier run announced is taken back.
    bool mqttDiscovery = false;

    // Empty: beside the settings file.
    QString secretsFile;

    static Config load(QSettings &settings);
    void save(QSettings &settings) const;
    QString topicPrefix(const QString &profile) const;
    QString secretsPath(const QSettings &settings) const;

    bool operator==(const Config &o) const;
    bool operator!=(const Config &o) const { return !(*this == o); }
};

// The access token and the broker's password, in a file that only its owner
// may read or write (mode 0600): "access_token=..." and "mqtt_password=...",
// one a line.
struct Secrets
{
    QByteArray accessToken;
    QByteArray mqttPassword;

    bool operator==(const Secrets &o) const
    {
        return accessToken == o.accessToken && mqttPassword == o.mqttPassword;
    }
    bool operator!=(const Secrets &o) const { return !(*this == o); }
};

// False with a reason when the file exists but cannot be used: readable or
// writable by others, not a regular file, or unreadable. A missing file
// holds no secrets and is fine.
bool readSecrets(const QString &path, Secrets *secrets, QString *error);
// Writes the file with mode 0600 from its first byte on.
bool writeSecrets(const QString &path, const Secrets &secrets, QString *error);

// Whether the web view can listen on an address, and if not, why: it needs
// a literal IPv4 address (a name would be looked up). IPv6 is refused with
// its reason: Debian's civetweb is built without it.
bool checkWebAddress(const QString &address, QString *error);

// The names in a list such as "studio.example, wall-screen": lower case,
// without empty ones.
QStringList hostNames(const QString &list);

// The command-line options of the feeds, overriding the settings file for
// one run. Secrets have none: a command line is visible to every user.
void addOptions(QCommandLineParser &parser);
// The feeds' options that a command line set: name to value ("" for a switch).
using Overrides = QMap<QString, QString>;
// False with a reason for an option value that is no value.
bool readOptions(const QCommandLineParser &parser, Overrides *overrides, QString *error);
// Lays checked options over a configuration read from the settings file.
bool applyOverrides(const Overrides &overrides, Config *config, QString *error);

} // namespace Feeds
