// SPDX-License-Identifier: GPL-3.0-or-later
#include "monotonicclock.h"

#include <chrono>

// Readings count from the steady clock's own start, so only their differences mean anything.
int64_t monotonicNow()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
