// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "orvane_protocol.h"

#include <QString>

#include <cstdint>

class QSettings;

// Where the console is and how the link reaches it: what the link opens with,
// the settings dialog edits and the store keeps. The defaults hold until the
// store is read, and for every key it lacks.
struct ConnectionSettings
{
    QString remoteHost = QStringLiteral(ORVANE_DEFAULT_HOST);
    uint16_t udpSendPort = ORVANE_DEFAULT_SEND_PORT;
    uint16_t udpRecvPort = ORVANE_DEFAULT_RECV_PORT;
    // Only stored and handed to the dialog, which fills in the default ports
    // when it is ticked: the link always opens with the two ports above.
    bool useDefaultPorts = true;

    // A stored port keeps its low 16 bits, whatever wider number or text is
    // there (text gives 0); a missing key keeps the default.
    static ConnectionSettings read(const QSettings &settings);
    void write(QSettings &settings) const;

    bool operator==(const ConnectionSettings &other) const;
    bool operator!=(const ConnectionSettings &other) const { return !(*this == other); }
};
