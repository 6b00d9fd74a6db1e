// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "zeldin.h"

#include <cmath>

namespace ZEL {

// What a meter draws for each level, as a value: its range, its curve and
// its height. A falling bar asks it many times at every frame for the level
// at which the bar lands on another row.
struct BarScale
{
    double low;
    double high;
    bool din;
    // dinValue(low), dinValue(high) - dinValue(low) and high - low.
    double dinLow;
    double dinSpan;
    double dbSpan;
    int pixels;

    // NaN passes both comparisons; the driver would then keep a NaN level
    // for ever, so it rests on the floor instead.
    double clamped(double db) const
    {
        if (std::isnan(db) || db < low)
            db = low;
        if (db > high)
            db = high;
        return db;
    }

    // The bar's height for a level inside the range.
    int heightInRange(double db) const
    {
        // An empty or inverted range has no scale to show a bar on.
        if (!(high > low))
            return 0;
        const double h = pixels;
        if (din)
            return dinHeight(db, dinLow, dinSpan, h);
        return truncPixels(std::trunc((db - low) * h) / dbSpan);
    }

    // The bar's height for any level; never less for a higher one.
    int height(double db) const { return heightInRange(clamped(db)); }
};

} // namespace ZEL
