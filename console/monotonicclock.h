// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// Nanoseconds of the system's monotonic clock: the clock of the level
// reports' times, of the link's watchdog and of the meters' frames.
int64_t monotonicNow();

// The interval, in milliseconds, of a timer that must not fire before a time
// ns nanoseconds from now: rounded up, as a timer fires at the earliest
// after its interval.
inline int msUntil(int64_t ns)
{
    return ns <= 0 ? 0 : int((ns + 999999) / 1000000);
}
