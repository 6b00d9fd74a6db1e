// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cmath>

// The DIN scale of the meters: a bar height proportional to 10^(dB/80), the
// fourth root of the amplitude ratio. The artwork's printed scale uses the same
// function, so the marks and the bars cannot drift apart.
namespace ZEL {

inline double dinValue(double db)
{
    return std::pow(10.0, db / 80.0);
}

// Truncates a pixel height toward zero. A height beyond any screen (a range
// squeezed to almost nothing, a threshold of -1000 dB) has no int value, and a
// NaN none at all; they are held far outside the widget instead, so that the
// painter's arithmetic on them cannot overflow.
inline int truncPixels(double pixels)
{
    constexpr double farOff = 1 << 24;
    if (std::isnan(pixels))
        return 0;
    if (pixels > farOff)
        return static_cast<int>(farOff);
    if (pixels < -farOff)
        return -static_cast<int>(farOff);
    return static_cast<int>(pixels);
}

// Height in pixels above the bottom edge for a meter of height h whose range
// starts at dinLow = dinValue(min) and spans dinSpan = dinValue(max) - dinLow.
// Evaluated in this order and truncated toward zero, as the meter does it.
inline int dinHeight(double db, double dinLow, double dinSpan, double h)
{
    return truncPixels(((dinValue(db) - dinLow) * h) / dinSpan);
}

} // namespace ZEL
