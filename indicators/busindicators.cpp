// SPDX-License-Identifier: GPL-3.0-or-later
#include "busindicators.h"

#include <cmath>

namespace {

// The higher channel; a NaN channel counts as no level.
double higher(double left, double right)
{
    // With both channels NaN the result is NaN too, and the comparisons in the two feed functions
    // have to cope with it.
    if (std::isnan(left))
        return right;
    if (std::isnan(right))
        return left;
    return left > right ? left : right;
}

} // namespace

bool PeakReadout::feed(double left, double right, qint64 nowMs)
{
    bool changed = false;
    // Expiry comes first, so a level in this same call meets an empty readout and can become the
    // new peak at once.
    if (has && resetAfterMs > 0 && nowMs - raisedAt >= resetAfterMs) {
        reset();
        changed = true;
    }
    const double level = higher(left, right);
    // Negated so that NaN, which compares false, also returns here.
    if (!(level > floor))
        return changed;
    if (!has || level > highest) {
        has = true;
        highest = level;
        raisedAt = nowMs;
        return true;
    }
    return changed;
}

void PeakReadout::reset()
{
    has = false;
    highest = floor;
}

bool OverCounter::feed(double left, double right)
{
    // At threshold 0, feeds of -1, 0.5, 0.7, -2 and 0.1 count two overs.
    const bool nowAbove = higher(left, right) > threshold;
    const bool rose = nowAbove && !above;
    above = nowAbove;
    if (rose)
        ++overs;
    return rose;
}

void OverCounter::reset()
{
    overs = 0;
    above = false;
}
