// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "levelscale.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>

// The peak hold of one meter: the mark stands at the highest level of the
// last holdMs milliseconds, then falls at fallPerSecond dB a second until a
// level reaches it again. Times are milliseconds of one steady clock. A few
// fields and two short functions, fed and asked for each meter at every
// frame the marks take.
class PeakHold
{
public:
    void setHoldMs(qint64 ms) { holdMs = ms; }
    void setFallPerSecond(double db) { fallPerSecond = db; }

    // A level reported at nowMs. NaN is no level.
    void feed(double db, qint64 nowMs)
    {
        if (std::isnan(db))
            return;
        // An equal level holds the mark again: a steady tone keeps it still.
        if (db >= level(nowMs)) {
            peak = db;
            peakAt = nowMs;
        }
    }
    // Where the mark stands at nowMs; never below the floor.
    double level(qint64 nowMs) const
    {
        const qint64 falling = nowMs - peakAt - holdMs;
        if (falling <= 0)
            return std::max(peak, floor);
        return std::max(peak - fallPerSecond * double(falling) / 1000.0, floor);
    }
    void reset()
    {
        peak = floor;
        peakAt = 0;
    }
    double floorLevel() const { return floor; }

    void setFloor(double db) { floor = db; }

private:
    double floor = LevelScale::floor;
    double fallPerSecond = 13.3;
    qint64 holdMs = 2000;
    double peak = LevelScale::floor;
    qint64 peakAt = 0;
};
