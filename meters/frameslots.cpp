// SPDX-License-Identifier: GPL-3.0-or-later
#include "frameslots.h"

#include <algorithm>

namespace {

// A gap this long is the link's pause, not the console's pace.
const int64_t longestPeriodNs = 1000000000;

} // namespace

void FrameSlots::report(int64_t at, int count)
{
    if (count <= 0)
        return;
    if (reported && at > lastAt) {
        const int64_t interval = (at - lastAt) / count;
        // Reports come over UDP and jitter by a few milliseconds: an eighth
        // of each interval keeps the pace steady and still follows a change
        // of the console's rate within a second.
        if (interval < longestPeriodNs)
            period = period == 0 ? interval : period + (interval - period) / 8;
    }
    lastAt = at;
    reported = true;
}

int64_t FrameSlots::after(int64_t t) const
{
    // Reports as often as the display, or none with a pace: frames on the
    // display's period, which no report moves.
    const int64_t pace = pacePeriod();
    if (period < pace)
        return (t / pace + 1) * pace;
    // As many frames a report as the display has periods in it, rounded:
    // a fall is drawn within about one period, never more than one and a
    // half. The operator's limit is kept, rounded down.
    int64_t frames = (period + display / 2) / display;
    if (least > 0)
        frames = std::max<int64_t>(1, std::min(frames, period / least));
    const int64_t spacing = period / frames;
    // A frame at t has taken the newest report: the slot just after that
    // report is its own, whether it ran then or was asked for sooner.
    const int64_t first = lastAt + reportSlackNs;
    const int64_t k = t < first ? 1 : (t - first) / spacing + 1;
    return first + k * spacing;
}

int64_t FrameSlots::next(int64_t t) const
{
    const int64_t slot = after(t);
    return slot - t < pacePeriod() / 2 ? after(slot) : slot;
}
