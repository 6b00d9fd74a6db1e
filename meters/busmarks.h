// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "busindicators.h"
#include "peakhold.h"

#include <QObject>

#include <array>
#include <atomic>
#include <cstdint>

struct DisplaySettings;
class QWidget;
class ZELBadge;
class ZELPPMMeter;

// What the meters mark beyond the bars, from the levels as the console
// reported them: the peak hold on each bar, the highest level of each bus in
// numbers and the overs of each bus. The overs are counted as the reports
// arrive, on the library's thread, as only there is every fall below the
// threshold seen; the frames show the rest on the GUI thread. A click on
// either meter of a bus resets its readout and its overs.
class BusMarks : public QObject
{
    Q_OBJECT

public:
    // The badges are made as children of `parent`; the meters are programme
    // left and right, control room left and right.
    BusMarks(QWidget *parent, const std::array<ZELPPMMeter *, 4> &meters, QObject *owner = nullptr);

    // The operator's choice of marks; every mark starts anew.
    void apply(const DisplaySettings &settings);

    // Any one thread, once for each report: returns whether an over count
    // changed, which the next frame has to show even if no bar moves.
    bool reported(const std::array<double, 4> &levels);

    // Each frame, with the meters' clock in nanoseconds: returns whether a
    // mark changes without a new report (held, falling, or a readout with a
    // time to reset), which keeps the frames coming.
    bool frame(int64_t nowNs);

    // Programme bus 0, control room 1: the readout and the overs start anew.
    void resetBus(int bus);

    ZELBadge *peakReadoutMark(int bus) const { return readoutMarks[size_t(bus)]; }
    ZELBadge *overMark(int bus) const { return overMarks[size_t(bus)]; }
    // The overs counted on the bus since its last reset, as the frames show
    // them once they run.
    int overs(int bus) const { return overCounts[size_t(bus)]; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showPeakReadout(int bus);
    void showOvers(int bus);

    std::array<ZELPPMMeter *, 4> bars;
    std::array<ZELBadge *, 2> readoutMarks{};
    std::array<ZELBadge *, 2> overMarks{};

    // Shown on the GUI thread, as the operator chose.
    bool holding = false;
    bool readingOut = false;
    bool markingOvers = false;
    bool readoutResets = false;

    // The highest level each channel reported since the last frame took it,
    // so that no report is lost to the marks between two frames.
    std::array<std::atomic<double>, 4> reportedPeaks;
    // The counters belong to the reporting thread; the GUI thread reads the
    // counts and asks for resets.
    std::array<OverCounter, 2> overCounters;
    std::array<std::atomic<int>, 2> overCounts{};
    std::array<std::atomic<bool>, 2> overResetRequested{};
    std::atomic<double> overThreshold{0.0};
    std::atomic<bool> overCounting{false};

    std::array<PeakHold, 4> peakHolds;
    std::array<PeakReadout, 2> peakReadouts;
    std::array<int, 2> overCountsShown{{-1, -1}};
};
