// SPDX-License-Identifier: GPL-3.0-or-later
#include "displaysettings.h"

#include "levelscale.h"

#include <QSettings>

#include <algorithm>
#include <cmath>

namespace {

// Loads and saves the display settings through the QSettings it is given, one key per member.
// Reading starts from default-constructed settings; numbers are clamped into their ranges, and an
// unknown mode or a malformed time leaves the default. Writing stores the members as they stand,
// so the ranges are applied on reading alone.
const char *const KeyEndTimeMode = "end_time_mode";
const char *const KeyEndTime = "end_time";
const char *const KeyEndMinute = "end_minute";
const char *const KeyPeakHold = "peak_hold";
const char *const KeyPeakHoldSeconds = "peak_hold_seconds";
const char *const KeyPeakReadout = "peak_readout";
const char *const KeyPeakReadoutReset = "peak_readout_reset_seconds";
const char *const KeyOverMark = "over_mark";
const char *const KeyOverThreshold = "over_threshold";
const char *const KeyMicWarning = "mic_warning_seconds";
const char *const KeyMicFlash = "mic_flash_seconds";
const char *const KeyClockMaxError = "clock_max_error_ms";
const char *const KeyMeterFrames = "meter_frames_per_second";

// Indexed by the number of EndTime when writing and by 1 and 2 when reading, so the order must
// follow the enum.
const char *const modeNames[] = {"off", "daily", "hourly"};

// T comes from the fallback and both bounds, which must share one type. With int bounds a fraction
// is cut off: 7.9 gives 7. Clamping before the cast keeps a huge number from overflowing T.
template <typename T> T bounded(const QSettings &s, const char *key, T fallback, T low, T high)
{
    const QVariant v = s.value(QLatin1String(key));
    bool ok = false;
    const double d = v.toDouble(&ok);
    // NaN compares false with both bounds, so clamp would let it through, and casting it to int is
    // undefined.
    if (!v.isValid() || !ok || std::isnan(d))
        return fallback;
    return T(std::clamp(d, double(low), double(high)));
}

// Stored text counts as false when it is empty, "0" or "false", and as true otherwise.
bool flag(const QSettings &s, const char *key, bool fallback)
{
    return s.value(QLatin1String(key), fallback).toBool();
}

} // namespace

DisplaySettings DisplaySettings::read(const QSettings &s)
{
    DisplaySettings d;
    // Just the two words tested below change the mode; "off", a missing key and an unknown word
    // all leave the default.
    const QString mode = s.value(QLatin1String(KeyEndTimeMode)).toString();
    if (mode == QLatin1String(modeNames[1]))
        d.endTime = EndTime::Daily;
    else if (mode == QLatin1String(modeNames[2]))
        d.endTime = EndTime::Hourly;
    // A missing key gives an empty string, which fails to parse just as 25:00:00 does.
    const QTime at = QTime::fromString(s.value(QLatin1String(KeyEndTime)).toString(),
                                       QStringLiteral("HH:mm:ss"));
    if (at.isValid())
        d.endTimeOfDay = at;
    // A stored 75 becomes 59, not the default.
    d.endMinute = bounded(s, KeyEndMinute, d.endMinute, 0, 59);

    d.peakHold = flag(s, KeyPeakHold, d.peakHold);
    d.peakHoldSeconds = bounded(s, KeyPeakHoldSeconds, d.peakHoldSeconds, 0.1, 60.0);
    d.peakReadout = flag(s, KeyPeakReadout, d.peakReadout);
    d.peakReadoutResetSeconds =
        bounded(s, KeyPeakReadoutReset, d.peakReadoutResetSeconds, 0, 86400);
    d.overMark = flag(s, KeyOverMark, d.overMark);
    d.overThresholdDb = bounded(s, KeyOverThreshold, d.overThresholdDb, LevelScale::floor, 20.0);
    d.micWarningSeconds = bounded(s, KeyMicWarning, d.micWarningSeconds, 0, 86400);
    d.micFlashSeconds = bounded(s, KeyMicFlash, d.micFlashSeconds, 0, 86400);
    d.clockMaxErrorMs = bounded(s, KeyClockMaxError, d.clockMaxErrorMs, 0, 16000);
    d.meterFramesPerSecond = bounded(s, KeyMeterFrames, d.meterFramesPerSecond,
                                     fewestFramesPerSecond, mostFramesPerSecond);
    return d;
}

void DisplaySettings::write(QSettings &s) const
{
    // Stored as a word, so a saved mode does not depend on the enum's numbering. endTime must be
    // within modeNames, as the index is not checked.
    s.setValue(QLatin1String(KeyEndTimeMode), QLatin1String(modeNames[int(endTime)]));
    // The format must match the one in read. It drops milliseconds, so a time that has them reads
    // back unequal.
    s.setValue(QLatin1String(KeyEndTime), endTimeOfDay.toString(QStringLiteral("HH:mm:ss")));
    s.setValue(QLatin1String(KeyEndMinute), endMinute);
    s.setValue(QLatin1String(KeyPeakHold), peakHold);
    s.setValue(QLatin1String(KeyPeakHoldSeconds), peakHoldSeconds);
    s.setValue(QLatin1String(KeyPeakReadout), peakReadout);
    s.setValue(QLatin1String(KeyPeakReadoutReset), peakReadoutResetSeconds);
    s.setValue(QLatin1String(KeyOverMark), overMark);
    s.setValue(QLatin1String(KeyOverThreshold), overThresholdDb);
    s.setValue(QLatin1String(KeyMicWarning), micWarningSeconds);
    s.setValue(QLatin1String(KeyMicFlash), micFlashSeconds);
    s.setValue(QLatin1String(KeyClockMaxError), clockMaxErrorMs);
    s.setValue(QLatin1String(KeyMeterFrames), meterFramesPerSecond);
}

// Doubles compare exactly, and a value counts even while its switch is off: a new overThresholdDb
// makes a difference with overMark false.
bool DisplaySettings::operator==(const DisplaySettings &o) const
{
    return endTime == o.endTime && endTimeOfDay == o.endTimeOfDay && endMinute == o.endMinute &&
           peakHold == o.peakHold && peakHoldSeconds == o.peakHoldSeconds &&
           peakReadout == o.peakReadout && peakReadoutResetSeconds == o.peakReadoutResetSeconds &&
           overMark == o.overMark && overThresholdDb == o.overThresholdDb &&
           micWarningSeconds == o.micWarningSeconds && micFlashSeconds == o.micFlashSeconds &&
           clockMaxErrorMs == o.clockMaxErrorMs && meterFramesPerSecond == o.meterFramesPerSecond;
}
