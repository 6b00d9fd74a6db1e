// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class ClockCheck;
class ZELAnalogClock;
class ZELBadge;
class ZELDigitalClock;
struct DisplaySettings;

// The studio clock beyond the time itself: the look of the analogue and the
// digital clock, a warning while the system clock cannot be trusted, and the
// end time the operator set, marked on the dial and, where the mark alone
// cannot say which hour it means, written under the date.
class ClockFace : public QObject
{
    Q_OBJECT

public:
    // The warning and the end time's text go into the clocks' parent, above
    // both, so that no widget of the form moves for them.
    ClockFace(ZELAnalogClock *analog, ZELDigitalClock *digital, QObject *owner = nullptr);

    // The end time and the check's limit from the settings.
    void apply(const DisplaySettings &display);
    // Asks the kernel now and then every few seconds.
    void start();

    ClockCheck &check() { return *clockCheck; }
    ZELBadge *warning() const { return clockWarning; }
    ZELBadge *endTimeText() const { return endText; }

private:
    void showVerdict();
    void showEndTime();

    ZELAnalogClock *analog;
    ClockCheck *clockCheck;
    ZELBadge *clockWarning;
    ZELBadge *endText;
};
