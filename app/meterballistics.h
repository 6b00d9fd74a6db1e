// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// What one meter shows over time, as a function of the level reports alone:
// a rise of any size at once; a fall of one step per interval from the level
// shown when it began, down to the target. Frames only sample it, so a late
// or missed frame never changes the speed of a fall.
// Nanoseconds of the system's monotonic clock.
int64_t monotonicNow();

class MeterBallistics
{
public:
    // Times are nanoseconds of a monotonic clock.
    MeterBallistics(double floor, double ceiling, double step, int64_t intervalNs);

    // A report of a new target at time t. A target at or above the level
    // shown ends any fall; one below starts a fall from the level shown, or
    // lets a fall under way go on from where and when it began.
    void report(double target, int64_t t);

    // A target as the meter can show it: NaN and anything below the floor
    // rest on the floor, anything above the ceiling at the ceiling.
    double shownTarget(double target) const;

    double levelAt(int64_t t) const;
    double target() const { return goal; }
    // The level shown no longer moves from time t on.
    bool restsAt(int64_t t) const { return levelAt(t) == goal; }

private:
    double floor;
    double ceiling;
    double step;
    int64_t intervalNs;
    double goal;
    // The level shown when the fall began, or the level itself when not falling.
    double from;
    int64_t fallStart = 0;
    bool falling = false;
};
