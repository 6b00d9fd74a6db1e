// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstdint>

// Nanoseconds of the system's monotonic clock: the clock of the level
// reports' times, of the link's watchdog and of the meters' frames. Read at
// every report and every frame, it is a single call of the standard library's.
inline int64_t monotonicNow()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The interval, in milliseconds, of a timer that must not fire before a time
// ns nanoseconds from now: rounded up, as a timer fires at the earliest
// after its interval.
inline int msUntil(int64_t ns)
{
    return ns <= 0 ? 0 : int((ns + 999999) / 1000000);
}
