// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "monotonicclock.h"

#include <algorithm>
#include <cstdint>
#include <limits>

// What one meter shows over time, as a function of the level reports alone:
// a rise of any size at once; a fall of one step per interval from the level
// shown when it began, down to the target. Frames only sample it, so a late
// or missed frame never changes the speed of a fall. A value of a few fields
// and short functions, asked several times for each meter at every frame.
class MeterBallistics
{
public:
    // Times are nanoseconds of a monotonic clock.
    MeterBallistics(double floor, double ceiling, double step, int64_t intervalNs)
        : floor(floor), ceiling(ceiling), step(step), intervalNs(intervalNs), goal(floor),
          from(floor)
    {
    }

    // A report of a new target at time t. A target at or above the level
    // shown ends any fall; one below starts a fall from the level shown, or
    // lets a fall under way go on from where and when it began.
    void report(double target, int64_t t)
    {
        target = shownTarget(target);
        const double shown = levelAt(t);
        goal = target;
        if (target >= shown) {
            from = target;
            falling = false;
        } else if (!falling) {
            from = shown;
            fallStart = t;
            falling = true;
        }
    }

    // A target as the meter can show it: NaN and anything below the floor
    // rest on the floor, anything above the ceiling at the ceiling.
    double shownTarget(double target) const
    {
        if (!(target >= floor))
            return floor;
        return target < ceiling ? target : ceiling;
    }

    double levelAt(int64_t t) const { return falling ? levelAfter(stepsAt(t)) : from; }
    double target() const { return goal; }
    // The level shown no longer moves from time t on.
    bool restsAt(int64_t t) const { return levelAt(t) == goal; }

    static constexpr int64_t never = std::numeric_limits<int64_t>::max();
    // The first time after t at which a frame has something new to show: the
    // level lands on another row, where row(level) is what a meter draws for
    // a level and never less for a higher one, or the fall ends on its target
    // (from then on the level itself is exact again, for whoever reads it).
    // `never` while the level rests. A frame before that time would draw
    // what the screen shows already.
    template <typename Row> int64_t nextChange(int64_t t, Row row) const;

private:
    int64_t stepsAt(int64_t t) const { return t > fallStart ? (t - fallStart) / intervalNs : 0; }
    double levelAfter(int64_t steps) const
    {
        // The step is the float the release has always used, so that a fall
        // lands on the same levels as before.
        const double fallen = from - double(steps) * double(float(step));
        return std::max(goal, fallen);
    }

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

template <typename Row> int64_t MeterBallistics::nextChange(int64_t t, Row row) const
{
    const int64_t now = stepsAt(t);
    if (!falling || !(step > 0) || levelAfter(now) == goal)
        return never;
    const auto shown = row(levelAfter(now));
    // Once true, true for every later step: the row never rises as the
    // steps go on, and the level stays on the target. Find the first step
    // for which it holds, doubling the distance, then halving the interval.
    const auto changed = [&](int64_t steps) {
        const double level = levelAfter(steps);
        return level == goal || row(level) != shown;
    };
    int64_t same = now;
    int64_t other = now + 1;
    while (!changed(other)) {
        same = other;
        other = now + 2 * (other - now);
    }
    while (other - same > 1) {
        const int64_t mid = same + (other - same) / 2;
        if (changed(mid))
            other = mid;
        else
            same = mid;
    }
    return fallStart + other * intervalNs;
}
