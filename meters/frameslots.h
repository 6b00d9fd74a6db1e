// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// The times at which the meters' frames may run. The console reports its
// levels at a steady pace, slower than the display: a frame just after each
// report draws a rise without a wake-up of its own, and frames between two
// reports, evenly spaced about the display's period apart, carry a
// fall. Where the reports stop, the slots go on as if they came; where they
// come as often as the display or no pace is known yet, the slots are the
// display's own period.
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
    void report(int64_t at, int count);

    // The interval between reports, smoothed; 0 while no pace is known.
    int64_t reportPeriod() const { return period; }

    // The first slot after t for a frame at t that took every report told.
    int64_t after(int64_t t) const;
    // The slot for the frame after one at t: at least half the display's
    // period later, as a report that came late moves the slots on by less
    // than their spacing.
    int64_t next(int64_t t) const;

private:
    int64_t display = 1000000000 / 60;
    int64_t least = 0;
    int64_t period = 0;
    int64_t lastAt = 0;
    bool reported = false;
};
