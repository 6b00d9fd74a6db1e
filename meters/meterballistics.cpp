// SPDX-License-Identifier: GPL-3.0-or-later
#include "meterballistics.h"

#include <algorithm>

MeterBallistics::MeterBallistics(double floor, double ceiling, double step, int64_t intervalNs)
    : floor(floor), ceiling(ceiling), step(step), intervalNs(intervalNs), goal(floor), from(floor)
{
}

void MeterBallistics::report(double target, int64_t t)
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

int64_t MeterBallistics::stepsAt(int64_t t) const
{
    return t > fallStart ? (t - fallStart) / intervalNs : 0;
}

double MeterBallistics::levelAfter(int64_t steps) const
{
    // The step is the float the release has always used, so that a fall
    // lands on the same levels as before.
    const double fallen = from - double(steps) * double(float(step));
    return std::max(goal, fallen);
}

double MeterBallistics::levelAt(int64_t t) const
{
    if (!falling)
        return from;
    return levelAfter(stepsAt(t));
}
