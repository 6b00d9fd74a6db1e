// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <cstdint>

// The times at which the meters' frames may run. The console reports its
// levels at a steady pace, slower than the display: a frame just after each
// report draws a rise without a wake-up of its own, and frames between two
// reports, evenly spaced about the display's period apart, carry a
// fall. Where the reports stop, the slots go on as if they came; where they
// come as often as the display or no pace is known yet, the slots are the
// display's own period. Told once for each frame and asked twice, it is
// a few fields and some arithmetic.
// Nanoseconds of the meters' monotonic clock.
class FrameSlots
{
public:
    // How long after a report its frame comes: the time a report takes from
    // the receive thread to the frame, with the frame timer's lateness.
    static constexpr int64_t reportSlackNs = 2000000;

    void setDisplayPeriod(int64_t ns) { display = ns; }
    int64_t displayPeriod() const { return display; }
    // The operator's limit of the frames' rate: no two slots of a report's
    // pace are closer than this, and without a pace the slots keep at least
    // this period. 0: the display's pace alone.
    void setLeastSpacing(int64_t ns) { least = ns; }
    // The period the slots keep where no report sets their pace.
    int64_t pacePeriod() const { return least > display ? least : display; }

    // `count` reports came since the last one told, the newest at `at`.
    void report(int64_t at, int count)
    {
        if (count <= 0)
            return;
        if (reported && at > lastAt) {
            const int64_t interval = (at - lastAt) / count;
            // Reports come over UDP and jitter by a few milliseconds: an
            // eighth of each interval keeps the pace steady and still follows
            // a change of the console's rate within a second.
            if (interval < longestPeriodNs)
                period = period == 0 ? interval : period + (interval - period) / 8;
        }
        lastAt = at;
        reported = true;
    }

    // The interval between reports, smoothed; 0 while no pace is known.
    int64_t reportPeriod() const { return period; }

    // The first slot after t for a frame at t that took every report told.
    int64_t after(int64_t t) const
    {
        // Reports as often as the display, or none with a pace: frames on
        // the display's period, which no report moves.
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
    // The slot for the frame after one at t: at least half the display's
    // period later, as a report that came late moves the slots on by less
    // than their spacing.
    int64_t next(int64_t t) const
    {
        const int64_t slot = after(t);
        return slot - t < pacePeriod() / 2 ? after(slot) : slot;
    }

private:
    // A gap this long is the link's pause, not the console's pace.
    static constexpr int64_t longestPeriodNs = 1000000000;

    int64_t display = 1000000000 / 60;
    int64_t least = 0;
    int64_t period = 0;
    int64_t lastAt = 0;
    bool reported = false;
};
