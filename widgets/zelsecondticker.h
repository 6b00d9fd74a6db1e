// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QObject>

class QSocketNotifier;
class QTimer;

// Wakes once a second, just after each second of the wall clock begins, for
// every clock of the thread that created it. A precise timer is aimed at the
// next second boundary each time; when the system time is set (an NTP step,
// a manual change, a resume), the kernel cancels a sentinel timer and the
// clocks are told at once and the aim is taken anew.
class ZELSecondTicker : public QObject
{
    Q_OBJECT

public:
    // The one ticker the clock widgets share.
    static ZELSecondTicker *instance();

    explicit ZELSecondTicker(QObject *parent = nullptr);
    ~ZELSecondTicker() override;

    // Milliseconds until the aimed timer fires; -1 when it is not running.
    int remainingMs() const;

signals:
    // The one reading of the clock source taken as the second began: each
    // reading converts to local time, which looks at the zone file anew.
    void secondChanged(const QDateTime &now);

public slots:
    // Aims at the next second boundary; what a time jump also does.
    void aim();
    void timeWasSet();

private slots:
    void onTimer();

private:
    void armSentinel();
    // Aims at the second after the reading's; false if that is too close
    // for the reading to be the second just begun.
    bool aimFrom(const QDateTime &now);

    QTimer *timer;
    int sentinel = -1;
    QSocketNotifier *notifier = nullptr;
};
