// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "busindicators.h"
#include "markreports.h"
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
// threshold seen (MarkReports); the frames show the rest on the GUI thread.
// A click on either meter of a bus resets its readout and its overs.
class BusMarks : public QObject
{
    Q_OBJECT

public:
    // The badges are made as children of `parent`; the meters are programme
    // left and right, control room left and right.
    BusMarks(QWidget *parent, const std::array<ZELPPMMeter *, 4> &meters, QObject *owner = nullptr);

    // The operator's choice of marks; every mark starts anew.
    void apply(const DisplaySettings &settings);

    // What each report leaves for the marks; the reporting thread gives it
    // every report.
    MarkReports &reports() { return markReports; }

    // Any mark is shown: the frames need to come here.
    bool marking() const { return holding || readingOut || markingOvers; }
    // The meters show a peak hold mark.
    bool holdsPeaks() const { return holding; }

    // Each frame while marking(), with the meters' clock in nanoseconds:
    // shows the readouts and overs, and gives the level of each meter's
    // peak hold mark while holdsPeaks() (the meters are the frame's to
    // draw). Returns whether a mark changes without a new report (held,
    // falling, or a readout with a time to reset), which keeps the frames
    // coming.
    bool frame(int64_t nowNs, std::array<double, 4> &holdLevels);

    // Programme bus 0, control room 1: the readout and the overs start anew.
    void resetBus(int bus);

    ZELBadge *peakReadoutMark(int bus) const { return readoutMarks[size_t(bus)]; }
    ZELBadge *overMark(int bus) const { return overMarks[size_t(bus)]; }
    // The overs counted on the bus since its last reset, as the frames show
    // them once they run.
    int overs(int bus) const { return markReports.overs(bus); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The readouts and the over marks of the buses marked true.
    void show(const std::array<bool, 2> &readouts, const std::array<bool, 2> &overs);
    void showPeakReadout(int bus, const QString &peakText);
    void showOvers(int bus);

    std::array<ZELPPMMeter *, 4> bars;
    std::array<ZELBadge *, 2> readoutMarks{};
    std::array<ZELBadge *, 2> overMarks{};

    // Shown on the GUI thread, as the operator chose.
    bool holding = false;
    bool readingOut = false;
    bool markingOvers = false;
    bool readoutResets = false;

    // So that no report is lost to the marks between two frames.
    MarkReports markReports;

    std::array<PeakHold, 4> peakHolds;
    std::array<PeakReadout, 2> peakReadouts;
    std::array<int, 2> overCountsShown{{-1, -1}};
};
