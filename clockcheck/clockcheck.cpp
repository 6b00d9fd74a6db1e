// SPDX-License-Identifier: GPL-3.0-or-later
#include "clockcheck.h"

#include <QDebug>
#include <QLocale>
#include <QTimer>

#include <sys/timex.h>

namespace {

// The kernel lets the error bound grow by 500 ppm of the time since the last
// synchronisation and stops it at 16 s, where it marks the clock
// unsynchronised: a bound at that cap is no bound at all.
const long kernelErrorCapUs = 16000000;

// A bound in microseconds as whole tenths of a second, rounded up: the
// warning may overstate the error, never understate it.
qint64 tenthsUp(qint64 us)
{
    return (us + 99999) / 100000;
}

} // namespace

KernelClock readKernelClock()
{
    struct timex tx = {};
    // modes 0: only reads, so any user may ask.
    const int state = ntp_adjtime(&tx);
    KernelClock clock;
    if (state == -1)
        return clock;
    clock.answered = true;
    clock.unsynchronised = (tx.status & STA_UNSYNC) != 0 || state == TIME_ERROR;
    clock.hasErrorBound = tx.maxerror >= 0 && tx.maxerror < kernelErrorCapUs;
    clock.maxErrorUs = tx.maxerror;
    return clock;
}

ClockVerdict judgeClock(const KernelClock &clock, int limitMs)
{
    if (limitMs <= 0)
        return ClockVerdict::Good;
    if (!clock.answered)
        return ClockVerdict::Unknown;
    if (clock.hasErrorBound)
        return clock.maxErrorUs > qint64(limitMs) * 1000 ? ClockVerdict::ErrorTooLarge
                                                         : ClockVerdict::Good;
    return clock.unsynchronised ? ClockVerdict::Unsynchronised : ClockVerdict::Good;
}

ClockCheck::ClockCheck(QObject *parent, Query query)
    : QObject(parent), query(std::move(query)), timer(new QTimer(this))
{
    connect(timer, &QTimer::timeout, this, &ClockCheck::check);
}

void ClockCheck::setLimitMs(int ms)
{
    if (ms == limit)
        return;
    limit = ms;
    check();
}

void ClockCheck::start()
{
    check();
    timer->start(checkIntervalMs);
}

void ClockCheck::check()
{
    const KernelClock answer = query();
    const ClockVerdict verdict = judgeClock(answer, limit);
    // The warning shows the bound in tenths of a second; it grows by 2.5 ms
    // between two checks while the clock runs free.
    const bool boundMoved = verdict == ClockVerdict::ErrorTooLarge &&
                            tenthsUp(answer.maxErrorUs) != tenthsUp(last.maxErrorUs);
    last = answer;
    if (verdict == current && !boundMoved)
        return;
    if (verdict != current) {
        switch (verdict) {
        case ClockVerdict::Good:
            qInfo("The system clock is synchronised again.");
            break;
        case ClockVerdict::Unsynchronised:
            qWarning("The system clock is not synchronised.");
            break;
        case ClockVerdict::ErrorTooLarge:
            qWarning("The system clock may be off by up to %lld ms.",
                     static_cast<long long>(answer.maxErrorUs / 1000));
            break;
        case ClockVerdict::Unknown:
            qWarning("The kernel does not say whether the system clock is synchronised.");
            break;
        }
    }
    current = verdict;
    emit verdictChanged();
}

QString ClockCheck::warningText() const
{
    switch (current) {
    case ClockVerdict::Unsynchronised:
        return tr("Clock not synchronised");
    case ClockVerdict::ErrorTooLarge:
        return tr("Clock may be off by %1 s")
            .arg(QLocale().toString(double(tenthsUp(last.maxErrorUs)) / 10.0, 'f', 1));
    case ClockVerdict::Good:
    case ClockVerdict::Unknown:
        break;
    }
    return QString();
}
