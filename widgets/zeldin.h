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

// Height in pixels above the bottom edge for a meter of height h whose range
// starts at dinLow = dinValue(min) and spans dinSpan = dinValue(max) - dinLow.
// Evaluated in this order and truncated toward zero, as the meter does it.
inline int dinHeight(double db, double dinLow, double dinSpan, double h)
{
    return static_cast<int>(((dinValue(db) - dinLow) * h) / dinSpan);
}

} // namespace ZEL
