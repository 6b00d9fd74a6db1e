// SPDX-License-Identifier: GPL-3.0-or-later
#include "zelsecondticker.h"

#include "zelclocksource.h"

#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <sys/timerfd.h>
#include <unistd.h>

namespace {

// A wake-up this close before the boundary is a timer a little early: the
// wall clock and the monotonic clock the timer counts on drift apart while
// the time service slews. It is aimed again rather than shown as the old second.
const int earlyMs = 500;

} // namespace

ZELSecondTicker *ZELSecondTicker::instance()
{
    static ZELSecondTicker *ticker = new ZELSecondTicker();
    return ticker;
}

ZELSecondTicker::ZELSecondTicker(QObject *parent) : QObject(parent), timer(new QTimer(this))
{
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    connect(timer, &QTimer::timeout, this, &ZELSecondTicker::onTimer);

    sentinel = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (sentinel >= 0) {
        notifier = new QSocketNotifier(sentinel, QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, &ZELSecondTicker::timeWasSet);
        armSentinel();
    }
    aim();
}

ZELSecondTicker::~ZELSecondTicker()
{
    if (sentinel >= 0)
        ::close(sentinel);
}

int ZELSecondTicker::remainingMs() const
{
    return timer->isActive() ? timer->remainingTime() : -1;
}

void ZELSecondTicker::aim()
{
    aimFrom(ZEL::currentDateTime());
}

bool ZELSecondTicker::aimFrom(const QDateTime &now)
{
    const int left = 1000 - now.time().msec();
    timer->start(left);
    return left >= earlyMs;
}

void ZELSecondTicker::onTimer()
{
    const QDateTime now = ZEL::currentDateTime();
    if (aimFrom(now))
        emit secondChanged(now);
}

// An absolute timer far in the future that never fires: its only use is
// that setting the system time cancels it, which makes it readable.
void ZELSecondTicker::armSentinel()
{
    itimerspec far{};
    far.it_value.tv_sec = INT32_MAX;
    timerfd_settime(sentinel, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &far, nullptr);
}

void ZELSecondTicker::timeWasSet()
{
    if (sentinel >= 0) {
        uint64_t expirations;
        // ECANCELED is the expected answer; the read also clears the state.
        while (::read(sentinel, &expirations, sizeof expirations) > 0) {
        }
        armSentinel();
    }
    const QDateTime now = ZEL::currentDateTime();
    aimFrom(now);
    emit secondChanged(now);
}
