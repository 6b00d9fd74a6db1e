// SPDX-License-Identifier: GPL-3.0-or-later
#include "consolelink.h"

#include "monotonicclock.h"

#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// The console's state, one message per code, in the order it is asked for.
// The telephone comes last: without it a start while the telephone rings
// would show it dark, and a console restarted with it quiet would leave it
// lit, as the lamp keeps its state across a loss.
const uint32_t stateRequests[] = {
    ORVANE_MSG_SOURCE_TYPES,   ORVANE_MSG_MODULE_ON,      ORVANE_MSG_MODULE_ALT,
    ORVANE_MSG_MODULE_COLOURS, ORVANE_MSG_SILENCE_CONFIG, ORVANE_MSG_VOICETRACK,
    ORVANE_MSG_ON_AIR,         ORVANE_MSG_NON_STOP,       ORVANE_MSG_SILENCE_ALARM,
    ORVANE_MSG_MIC_ON,         ORVANE_MSG_CRM_MUTE,       ORVANE_MSG_TEL_RING};

} // namespace

ConsoleLink::ConsoleLink(orvane_callback_t callback, void *context, int64_t (*clock)(),
                         QObject *parent)
    : QObject(parent), callback(callback), callbackContext(context), monotonicNs(clock)
{
    keepAliveTimer = new QTimer(this);
    keepAliveTimer->setSingleShot(true);
    // The link counts as lost after a full second without level reports; a
    // coarse timer could fire 50 ms early.
    keepAliveTimer->setTimerType(Qt::PreciseTimer);
    connect(keepAliveTimer, &QTimer::timeout, this, &ConsoleLink::checkWatchdog);
    // At once for a report on this thread, queued from the library's.
    connect(this, &ConsoleLink::reportedWhileDown, this, &ConsoleLink::onFirstReport);
    reopenTimer = new QTimer(this);
    reopenTimer->setSingleShot(true);
    connect(reopenTimer, &QTimer::timeout, this, &ConsoleLink::open);
}

ConsoleLink::~ConsoleLink()
{
    orvane_close(link);
    link = nullptr;
}

void ConsoleLink::setAddress(const QString &host, uint16_t receivePort, uint16_t sendPort)
{
    if (host != remoteHost || receivePort != recvPort || sendPort != sendPortNumber)
        heard = false;
    remoteHost = host;
    recvPort = receivePort;
    sendPortNumber = sendPort;
}

void ConsoleLink::open()
{
    reopenTimer->stop();
    const QByteArray host = remoteHost.toUtf8();
    link = orvane_open(host.constData(), recvPort, sendPortNumber);
    if (!link) {
        const int error = errno;
        switch (error) {
        case EADDRINUSE:
            failure =
                tr("Receive port %1 is in use, perhaps by another Talvix Meters").arg(recvPort);
            break;
        case EACCES:
            failure = tr("Receive port %1 is reserved for the system").arg(recvPort);
            break;
        case ENOENT:
            failure = tr("Host \"%1\" not found").arg(remoteHost);
            break;
        case EAGAIN:
            failure = tr("Host \"%1\" could not be looked up").arg(remoteHost);
            break;
        default:
            failure = tr("The link cannot be opened: %1")
                          .arg(QString::fromLocal8Bit(std::strerror(error)));
            break;
        }
        if (failure != reportedFailure) {
            const QByteArray line =
                tr("No console link: %1. Trying again.").arg(failure).toLocal8Bit();
            std::fprintf(stderr, "%s\n", line.constData());
            reportedFailure = failure;
        }
        reopenTimer->start(reopenDelay);
        reopenDelay = std::min(2 * reopenDelay, longestReopenDelay);
        emit openFailed(failure);
        return;
    }
    if (!reportedFailure.isEmpty()) {
        std::fprintf(stderr, "%s\n", tr("The console link is open.").toLocal8Bit().constData());
        reportedFailure.clear();
    }
    failure.clear();
    reopenDelay = firstReopenDelay;
    orvane_logging(link, 1);
    orvane_register_callback(link, callback, callbackContext);
    keepAliveTimer->start(keepAliveInterval);
    quiet = onlineNow ? 0 : quietUnknown;
    requestState();
    emit opened();
}

void ConsoleLink::reopen()
{
    orvane_close(link);
    link = nullptr;
    reopenDelay = firstReopenDelay;
    open();
}

bool ConsoleLink::isWatching() const
{
    return keepAliveTimer->isActive();
}

int ConsoleLink::retryDelay() const
{
    return reopenTimer->isActive() ? reopenTimer->interval() : -1;
}

void ConsoleLink::requestState()
{
    emit stateRequested();
    for (uint32_t code : stateRequests)
        orvane_request(link, code);
}

void ConsoleLink::reported(int64_t now)
{
    lastReportNs = now;
    // While the link is up the watchdog reads the report's time itself; only
    // the first report after a loss needs the GUI thread, and at most one
    // such event waits in its queue.
    if (!linkUp.load() && !keepAlivePending.exchange(true))
        emit reportedWhileDown();
}

void ConsoleLink::onFirstReport()
{
    // Cleared first: a report arriving from here on queues a restart again.
    keepAlivePending = false;
    // A stopped watchdog means the link was lost (or never up): whatever the
    // console changed meanwhile has to be asked for again.
    if (!keepAliveTimer->isActive()) {
        quiet = heard ? lastReportNs.load() - lastBeforeLossNs : quietUnknown;
        requestState();
    }
    linkUp = true;
    heard = true;
    armWatchdog(monotonicNs());
    if (!onlineNow) {
        onlineNow = true;
        emit online();
    }
}

void ConsoleLink::checkWatchdog()
{
    if (linkUp) {
        int64_t now = monotonicNs();
        if (lastReportNs.load() + keepAliveNs > now) {
            armWatchdog(now);
            return;
        }
        linkUp = false;
        // A report that came in just now saw the link up and queued nothing;
        // once reported() sees it down, the next report will.
        now = monotonicNs();
        if (lastReportNs.load() + keepAliveNs > now) {
            linkUp = true;
            armWatchdog(now);
            return;
        }
    }
    expire();
}

void ConsoleLink::expire()
{
    lostTime = QTime::currentTime();
    lastBeforeLossNs = lastReportNs.load();
    linkUp = false;
    onlineNow = false;
    emit lost(lostTime);
    keepAliveTimer->stop();
}
