// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "monotonicclock.h"
#include "orvane.h"
#include "orvane_protocol.h"

#include <QObject>
#include <QString>
#include <QTime>
#include <QTimer>

#include <atomic>
#include <cstdint>

// The link to the console through the library: the open and its retries, the
// state requests, and the watchdog that tells online from offline. Lives on
// the GUI thread; only reported() is called on the library's.
//
// A failed open is tried again after 2 s, then 4, 8, 16 and every 30 s: soon
// after a second instance that held the port has gone, without a busy loop
// for a console that is away for the day. A successful open or new settings
// start again from the first delay. The link counts as lost exactly one
// interval after the last level report.
class ConsoleLink : public QObject
{
    Q_OBJECT

public:
    static constexpr int keepAliveInterval = 1000;
    static constexpr int64_t keepAliveNs = int64_t(keepAliveInterval) * 1000000;
    static constexpr int firstReopenDelay = 2000;
    static constexpr int longestReopenDelay = 30000;

    // callback(record, context) receives every console message on the
    // library's thread; clock is the monotonic clock, in nanoseconds, of
    // the level reports' times.
    ConsoleLink(orvane_callback_t callback, void *context, int64_t (*clock)(),
                QObject *parent = nullptr);
    // Joins the library's thread: no callback runs once this returns.
    ~ConsoleLink() override;

    void setAddress(const QString &host, uint16_t receivePort, uint16_t sendPort);
    QString host() const { return remoteHost; }
    uint16_t receivePort() const { return recvPort; }
    uint16_t sendPort() const { return sendPortNumber; }
    void setClock(int64_t (*clock)()) { monotonicNs = clock; }

    // Opens the link now, with the address set last; a failure is tried
    // again after the back-off's next delay.
    void open();
    // Closes the link and opens it again at once, the back-off from its
    // first delay: new settings are tried at once, and a failure with them
    // is tried again soon, whatever the earlier ones had come to.
    void reopen();

    // Null while no link is open: the library then does nothing.
    orvane_link *handle() const { return link; }
    bool isOnline() const { return onlineNow; }
    // Open and waiting for the first level report (or the next, after a loss
    // that this link has not yet declared).
    bool isWatching() const;
    // Why the last open failed; empty while a link is open.
    QString openFailure() const { return failure; }
    // When the watchdog last found the link lost.
    QTime lostAt() const { return lostTime; }
    // A level report has come since the address was set.
    bool wasHeard() const { return heard; }
    // The delay of the open that waits to be tried again, in milliseconds;
    // -1 while none waits.
    int retryDelay() const;
    // The report time the watchdog's expiry was last set from.
    int64_t watchdogSetFrom() const { return keepAliveArmedFor; }
    // How long no level report came before the state was last asked for, in
    // nanoseconds: 0 while the link is up, from the last report before a
    // loss to the first after it when the link returns, and unknown
    // (quietUnknown) at an open without the link up.
    static constexpr int64_t quietUnknown = INT64_MAX;
    int64_t quietNs() const { return quiet; }

    // A level report arrived at now. Runs on the library's thread, before
    // the report's levels are stored.
    void reported(int64_t now);
    // Moves the watchdog's expiry on to the newest report, at most every
    // half interval, so that it wakes the program only when the reports stop
    // or nothing else runs on the GUI thread. The meters' frames call it at
    // each frame; the link owns the expiry.
    void keepWatchdogAhead(int64_t now)
    {
        if (linkUp && lastReportNs.load() - keepAliveArmedFor >= keepAliveNs / 2)
            armWatchdog(now);
    }

    // Declares the link lost at once, as the watchdog does.
    void expire();

    // Tests: the watchdog's timer, and that of an open waiting to be tried
    // again.
    QTimer *watchdog() const { return keepAliveTimer; }
    QTimer *retryTimer() const { return reopenTimer; }

signals:
    // The state requests go out now; the microphone's count and its display
    // tick start with them, before any answer can come.
    void stateRequested();
    void opened();
    void openFailed(const QString &reason);
    void online();
    // The levels stopped; at is the wall clock's time of the loss.
    void lost(const QTime &at);
    // Queued from the library's thread: the first report after a loss.
    void reportedWhileDown();

private:
    void requestState();
    void onFirstReport();
    void checkWatchdog();
    // Also reached from every frame, through keepWatchdogAhead: written
    // here, a frame runs no code of the link's own for it.
    void armWatchdog(int64_t now)
    {
        keepAliveArmedFor = lastReportNs.load();
        keepAliveTimer->start(msUntil(keepAliveArmedFor + keepAliveNs - now));
    }

    orvane_callback_t callback;
    void *callbackContext;
    int64_t (*monotonicNs)();

    QString remoteHost = QStringLiteral(ORVANE_DEFAULT_HOST);
    uint16_t recvPort = ORVANE_DEFAULT_RECV_PORT;
    uint16_t sendPortNumber = ORVANE_DEFAULT_SEND_PORT;

    orvane_link *link = nullptr;
    bool onlineNow = false;
    bool heard = false;
    QString failure;
    // The same, as last written to stderr, so a retry that fails the same
    // way does not repeat it.
    QString reportedFailure;
    QTime lostTime;
    int64_t quiet = quietUnknown;
    // The last report before the newest loss.
    int64_t lastBeforeLossNs = 0;
    int reopenDelay = firstReopenDelay;
    QTimer *keepAliveTimer = nullptr;
    QTimer *reopenTimer = nullptr;

    // When the last level report came.
    std::atomic<int64_t> lastReportNs{0};
    // The report the watchdog's expiry was last set from.
    int64_t keepAliveArmedFor = 0;
    // The watchdog has seen the link up: reports then need no event at all.
    std::atomic<bool> linkUp{false};
    // A reportedWhileDown emission is queued and onFirstReport has not run.
    std::atomic<bool> keepAlivePending{false};
};
