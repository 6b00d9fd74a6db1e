// SPDX-License-Identifier: GPL-3.0-or-later
#include "peakhold.h"

#include <algorithm>
#include <cmath>

void PeakHold::feed(double db, qint64 nowMs)
{
    if (std::isnan(db))
        return;
    // An equal level holds the mark again: a steady tone keeps it still.
    if (db >= level(nowMs)) {
        peak = db;
        peakAt = nowMs;
    }
}

double PeakHold::level(qint64 nowMs) const
{
    const qint64 falling = nowMs - peakAt - holdMs;
    if (falling <= 0)
        return std::max(peak, floor);
    return std::max(peak - fallPerSecond * double(falling) / 1000.0, floor);
}

void PeakHold::reset()
{
    peak = floor;
    peakAt = 0;
}
