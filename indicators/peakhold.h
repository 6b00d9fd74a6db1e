// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "levelscale.h"

#include <QtGlobal>

// The peak hold of one meter: the mark stands at the highest level of the
// last holdMs milliseconds, then falls at fallPerSecond dB a second until a
// level reaches it again. Times are milliseconds of one steady clock.
class PeakHold
{
public:
    void setHoldMs(qint64 ms) { holdMs = ms; }
    void setFallPerSecond(double db) { fallPerSecond = db; }

    // A level reported at nowMs. NaN is no level.
    void feed(double db, qint64 nowMs);
    // Where the mark stands at nowMs; never below the floor.
    double level(qint64 nowMs) const;
    void reset();

    void setFloor(double db) { floor = db; }

private:
    double floor = LevelScale::floor;
    double fallPerSecond = 13.3;
    qint64 holdMs = 2000;
    double peak = LevelScale::floor;
    qint64 peakAt = 0;
};
