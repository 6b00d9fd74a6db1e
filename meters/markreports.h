// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "busindicators.h"

#include <array>
#include <atomic>
#include <limits>

// What the bus marks take from each level report as it arrives, on the
// reporting thread, without a lock: the highest level of each channel since
// the frames last took them, and the overs of each bus, counted here as only
// here is every fall below the threshold seen. The frames read the rest on
// the GUI thread. Written out here, as every report runs it.
class MarkReports
{
public:
    using Levels = std::array<double, 4>;

    MarkReports()
    {
        for (std::atomic<double> &peak : peaks)
            peak = noReport;
        for (std::atomic<double> &shown : readoutShown)
            shown = noReadout;
    }

    // Any one thread, once for each report: returns whether an over count
    // changed, which the next frame has to show even if no bar moves.
    bool reported(const Levels &levels)
    {
        for (size_t i = 0; i < peaks.size(); ++i) {
            double seen = peaks[i].load();
            while (levels[i] > seen && !peaks[i].compare_exchange_weak(seen, levels[i])) {
            }
        }
        bool changed = false;
        if (!counting)
            return false;
        const double threshold = overThreshold;
        for (int bus = 0; bus < 2; ++bus) {
            OverCounter &counter = counters[bus];
            const bool wasReset = resetRequested[bus].exchange(false);
            if (wasReset)
                counter.reset();
            counter.setThreshold(threshold);
            if (counter.feed(levels[2 * bus], levels[2 * bus + 1]) || wasReset) {
                changed = changed || counts[bus] != counter.count();
                counts[bus] = counter.count();
            }
        }
        return changed;
    }

    // The highest level of each channel since the last call; -infinity for
    // a channel with no report since.
    Levels takePeaks()
    {
        Levels taken;
        for (size_t i = 0; i < peaks.size(); ++i)
            taken[i] = peaks[i].exchange(noReport);
        return taken;
    }

    // Whether these levels lie above what a readout shows: no bar moves for
    // a report above the scale's top, nor for the level it stands at after
    // its readout reset itself, and the next frame must show it all the same.
    bool raisesReadout(const Levels &levels) const
    {
        for (int bus = 0; bus < 2; ++bus) {
            if (BusLevels::higher(levels[2 * bus], levels[2 * bus + 1]) > readoutShown[bus])
                return true;
        }
        return false;
    }

    // Whether overs are counted, and above which level.
    void countOvers(bool on, double thresholdDb)
    {
        overThreshold = thresholdDb;
        counting = on;
    }
    // Programme bus 0, control room 1. The count belongs to the reporting
    // thread, which resets it at the next report; it reads 0 at once all the
    // same.
    void resetOvers(int bus)
    {
        resetRequested[size_t(bus)] = true;
        counts[size_t(bus)] = 0;
    }
    int overs(int bus) const { return counts[size_t(bus)]; }

    // The GUI thread: what bus's readout shows now (its floor while it
    // has no peak), or that it shows nothing.
    void showReadout(int bus, double db) { readoutShown[size_t(bus)] = db; }
    void hideReadout(int bus) { readoutShown[size_t(bus)] = noReadout; }

private:
    static constexpr double noReport = -std::numeric_limits<double>::infinity();
    static constexpr double noReadout = std::numeric_limits<double>::infinity();

    std::array<std::atomic<double>, 4> peaks;
    // The counters belong to the reporting thread.
    std::array<OverCounter, 2> counters;
    std::array<std::atomic<int>, 2> counts{};
    std::array<std::atomic<bool>, 2> resetRequested{};
    std::atomic<double> overThreshold{0.0};
    std::atomic<bool> counting{false};
    std::array<std::atomic<double>, 2> readoutShown;
};
