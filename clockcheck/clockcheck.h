// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QTimer;

// The kernel's answer about the system clock, as far as a studio clock needs
// it. Filled by readKernelClock(), or by a test in its place.
struct KernelClock
{
    // False when the kernel could not be asked; nothing else is then known.
    bool answered = false;
    // The kernel's own flag; some NTP daemons leave it set on a machine they
    // keep synchronised, so it counts only where there is no error bound.
    bool unsynchronised = false;
    bool hasErrorBound = false;
    // How far off the clock may be, in microseconds, when hasErrorBound.
    qint64 maxErrorUs = 0;
};

// Asks the kernel (ntp_adjtime, changing nothing).
KernelClock readKernelClock();

enum class ClockVerdict
{
    Good,
    // No error bound, and the kernel says it is not synchronised.
    Unsynchronised,
    // The error bound exceeds the limit.
    ErrorTooLarge,
    // The kernel could not be asked: no warning, since nothing is known.
    Unknown,
};

// limitMs 0 or below turns the check off: every answer is then Good.
ClockVerdict judgeClock(const KernelClock &clock, int limitMs);

// Asks the kernel every few seconds whether the time is right and says when
// the answer changes. The question is cheap, but the answer changes slowly:
// the display tick has no business asking it.
class ClockCheck : public QObject
{
    Q_OBJECT

public:
    using Query = std::function<KernelClock()>;

    static constexpr int defaultLimitMs = 100;
    static constexpr int checkIntervalMs = 5000;

    explicit ClockCheck(QObject *parent = nullptr, Query query = readKernelClock);

    // Where the answer comes from; a test puts its own in place of the kernel.
    void setQuery(Query replacement) { query = std::move(replacement); }

    void setLimitMs(int ms);
    int limitMs() const { return limit; }

    ClockVerdict verdict() const { return current; }
    bool isWrong() const
    {
        return current == ClockVerdict::Unsynchronised || current == ClockVerdict::ErrorTooLarge;
    }
    // What the clock face says while the time is wrong; empty while it is not.
    QString warningText() const;

    // Checks now and then every checkIntervalMs.
    void start();

public slots:
    void check();

signals:
    void verdictChanged();

private:
    Query query;
    QTimer *timer;
    int limit = defaultLimitMs;
    KernelClock last;
    ClockVerdict current = ClockVerdict::Good;
};
