// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "levelscale.h"

#include <QtGlobal>

#include <cmath>

// The readout and the overs of a bus: a few fields and short functions each,
// fed at every frame and at every report.
namespace BusLevels {

// The bus's level: the higher channel; a NaN channel counts as no level.
inline double higher(double left, double right)
{
    if (std::isnan(left))
        return right;
    if (std::isnan(right))
        return left;
    return left > right ? left : right;
}

} // namespace BusLevels

// The highest level of a stereo bus since the last reset: the higher of its
// two channels. With a reset time set, it resets itself once that long has
// passed without a new highest level.
class PeakReadout
{
public:
    // 0: only reset() resets it.
    void setResetAfterMs(qint64 ms) { resetAfterMs = ms; }
    void setFloor(double db) { floor = db; }

    // Returns true when the shown value changed.
    bool feed(double left, double right, qint64 nowMs)
    {
        bool changed = false;
        if (has && resetAfterMs > 0 && nowMs - raisedAt >= resetAfterMs) {
            reset();
            changed = true;
        }
        const double level = BusLevels::higher(left, right);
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
    void reset()
    {
        has = false;
        highest = floor;
    }

    // False until a level above the floor arrived since the reset.
    bool hasPeak() const { return has; }
    double peak() const { return highest; }

private:
    double floor = LevelScale::floor;
    qint64 resetAfterMs = 0;
    bool has = false;
    double highest = LevelScale::floor;
    qint64 raisedAt = 0;
};

// The overs of a stereo bus since the last reset: one over is each rise of
// either channel above the threshold after the bus was below it.
class OverCounter
{
public:
    void setThreshold(double db) { threshold = db; }
    double getThreshold() const { return threshold; }

    // Returns true when the count changed.
    bool feed(double left, double right)
    {
        const bool nowAbove = BusLevels::higher(left, right) > threshold;
        const bool rose = nowAbove && !above;
        above = nowAbove;
        if (rose)
            ++overs;
        return rose;
    }
    // A bus still above the threshold counts again at its next report, so
    // the mark never shows lit with no over counted.
    void reset()
    {
        overs = 0;
        above = false;
    }

    int count() const { return overs; }
    bool lit() const { return overs > 0; }

private:
    double threshold = 0.0;
    bool above = false;
    int overs = 0;
};
