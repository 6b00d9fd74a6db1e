// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTime>

class QSettings;

// What the operator chose for the clock and the meters beyond what the
// console reports. Every default leaves the window as it is without them.
struct DisplaySettings
{
    enum class EndTime
    {
        Off,
        // Once a day at endTimeOfDay.
        Daily,
        // Every hour at minute endMinute (second 0).
        Hourly,
    };

    EndTime endTime = EndTime::Off;
    QTime endTimeOfDay = QTime(0, 0, 0);
    int endMinute = 0;

    bool peakHold = false;
    double peakHoldSeconds = 2.0;

    bool peakReadout = false;
    // 0: only a click on a meter of the bus resets the readout.
    int peakReadoutResetSeconds = 0;

    bool overMark = false;
    double overThresholdDb = 0.0;

    // 0: off.
    int micWarningSeconds = 0;
    int micFlashSeconds = 0;

    // The meters' frames never come more often than this, nor more often
    // than the display refreshes. The most is no limit at all: no display
    // here is given more frames than that.
    static constexpr int fewestFramesPerSecond = 10;
    static constexpr int mostFramesPerSecond = 60;
    int meterFramesPerSecond = mostFramesPerSecond;

    // Warn when the system clock may be off by more than this; 0: never.
    int clockMaxErrorMs = 100;

    // Values out of range are brought into it; missing keys keep the default.
    static DisplaySettings read(const QSettings &settings);
    void write(QSettings &settings) const;

    bool operator==(const DisplaySettings &other) const;
    bool operator!=(const DisplaySettings &other) const { return !(*this == other); }
};
