// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "feedstate.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

namespace Feeds {

// The web view: one page, the state as JSON and a WebSocket feed, served by
// civetweb's own threads. One sender thread makes each message once and
// writes it to every client whose socket takes it at once; a client that
// reads slowly or not at all is handed to a writer thread of its own, which
// may wait for it while the others go on, and whose queue keeps at most a
// few states and the newest levels. Nothing a client sends is acted on.
class WebServer
{
public:
    struct Options
    {
        QString address = QStringLiteral("127.0.0.1");
        quint16 port = 0;
        // Empty: no token asked for.
        QByteArray token;
        int maxClients = 16;
        // Names a request may give as its Host beside the ones always
        // accepted: any IP address, this machine's own names, and localhost
        // when the address serves loopback. In lower case.
        QStringList hosts;
        // The least time between two level messages to one client.
        int levelIntervalMs = 40;
        QByteArray page;
    };

    WebServer();
    ~WebServer();
    WebServer(const WebServer &) = delete;
    WebServer &operator=(const WebServer &) = delete;

    // Starts listening; false with a reason when the address cannot be had.
    bool start(const Options &options, QString *error);
    void stop();
    bool isRunning() const;
    // The port actually listened on (the one asked for, or the one the
    // system picked for port 0).
    quint16 port() const;
    int clientCount() const;

    // Never wait for a client. The state comes from the GUI thread; the
    // levels from any thread, as each report arrives: clients get the
    // newest at most once per level interval.
    void publishState(const State &state);
    void publishLevels(const Levels &levels);

    struct Private;

private:
    std::unique_ptr<Private> d;
};

// Compares in a time that does not depend on where the two first differ.
bool tokenMatches(const QByteArray &given, const QByteArray &expected);

} // namespace Feeds
