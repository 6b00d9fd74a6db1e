// SPDX-License-Identifier: GPL-3.0-or-later
#include "connectionsettings.h"

#include <QSettings>

namespace {

// Loads and saves where the console is through the QSettings it is given, one key per member.
// Reading starts from a default-constructed object, whose values serve as the fallbacks, so the
// defaults stand in one place. A new member needs a line in read, write and the comparison alike.
const char *const KeyUdpSend = "udp_send";
const char *const KeyUdpRecv = "udp_recv";
const char *const KeyUseDefaultPorts = "use_default_ports";
const char *const KeyRemoteHost = "remote_host";

uint16_t storedPort(const QSettings &settings, const char *key, uint16_t fallback)
{
    if (!settings.contains(QLatin1String(key)))
        return fallback;
    // A port stored as a negative short comes back as the same port: -25536 gives 40000, while
    // 70000 wraps to 4464.
    return static_cast<uint16_t>(settings.value(QLatin1String(key)).toInt());
}

} // namespace

ConnectionSettings ConnectionSettings::read(const QSettings &settings)
{
    ConnectionSettings c;
    c.udpSendPort = storedPort(settings, KeyUdpSend, c.udpSendPort);
    c.udpRecvPort = storedPort(settings, KeyUdpRecv, c.udpRecvPort);
    c.useDefaultPorts =
        settings.value(QLatin1String(KeyUseDefaultPorts), c.useDefaultPorts).toBool();
    c.remoteHost = settings.value(QLatin1String(KeyRemoteHost), c.remoteHost).toString();
    return c;
}

void ConnectionSettings::write(QSettings &settings) const
{
    // Ints 0 to 65535, never the short that the dialog passes them as.
    settings.setValue(QLatin1String(KeyUdpSend), static_cast<int>(udpSendPort));
    settings.setValue(QLatin1String(KeyUdpRecv), static_cast<int>(udpRecvPort));
    settings.setValue(QLatin1String(KeyUseDefaultPorts), useDefaultPorts);
    settings.setValue(QLatin1String(KeyRemoteHost), remoteHost);
}

// The host compares as text, so a name and its address count as different.
bool ConnectionSettings::operator==(const ConnectionSettings &o) const
{
    return remoteHost == o.remoteHost && udpSendPort == o.udpSendPort &&
           udpRecvPort == o.udpRecvPort && useDefaultPorts == o.useDefaultPorts;
}
