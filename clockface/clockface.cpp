// SPDX-License-Identifier: GPL-3.0-or-later
#include "clockface.h"

#include "clockcheck.h"
#include "displaysettings.h"
#include "zelaccessible.h"
#include "zelanalogclock.h"
#include "zelbadge.h"
#include "zeldigitalclock.h"

#include <QFont>

ClockFace::ClockFace(ZELAnalogClock *analog, ZELDigitalClock *digital, QObject *owner)
    : QObject(owner), analog(analog), clockCheck(new ClockCheck(this))
{
    // Before the clocks are named: a name sent out first would fix the
    // toolkit's own interface for them, which knows nothing of their time.
    ZEL::installAccessibleInterfaces();
    // Opaque once the window hands it the artwork beneath it, so the digital
    // time, drawn inside the dial, must lie above it.
    analog->stackUnder(digital);
    analog->setHourLines(true);
    analog->setHourLinesColor(QColor(0, 255, 0, 255));
    analog->setMinuteLines(true);
    analog->setMinuteLinesLength(4);
    analog->setMinuteLinesColor(QColor(0, 170, 0, 255));
    analog->setSecondDots(true);
    analog->setSecondDotsCountDown(false);
    analog->setDotSize(4);
    analog->setDotColor(QColor(255, 255, 255, 255));
    analog->setHands(true);
    analog->setHourHandColor(QColor(255, 0, 0, 128));
    analog->setHourHandBorder(24);
    analog->setHourHandLength(12);
    analog->setHourHandWidth(12);
    analog->setMinuteHandColor(QColor(0, 0, 255, 128));
    analog->setMinuteHandBorder(8);
    analog->setMinuteHandLength(28);
    analog->setMinuteHandWidth(8);
    analog->setAccessibleName(tr("Studio clock"));

    digital->setTimeDisplayFont(QFont(QStringLiteral("DejaVu Sans"), 40));
    digital->setTimeDisplayFontColor(QColor(255, 255, 255, 255));
    digital->setDateDisplay(true);
    digital->setDateDisplayFont(QFont(QStringLiteral("DejaVu Sans"), 24));
    digital->setDateDisplayFontColor(QColor(255, 255, 255, 255));
    digital->setAccessibleName(tr("Time"));

    QWidget *above = analog->parentWidget();
    // Above the digital time, inside the dial, where only the pointers pass.
    clockWarning = new ZELBadge(above);
    clockWarning->setObjectName(QStringLiteral("clockWarning"));
    clockWarning->setGeometry(368, 214, 370, 40);
    clockWarning->setPlateColor(QColor(170, 0, 0, 230));
    clockWarning->setTextColor(QColor(255, 255, 255));
    clockWarning->hide();
    connect(clockCheck, &ClockCheck::verdictChanged, this, &ClockFace::showVerdict);

    // Under the date and above the microphone time, inside the ring the
    // pointers leave free; in the marker's colour, which it names.
    endText = new ZELBadge(above);
    endText->setObjectName(QStringLiteral("endTimeText"));
    endText->setGeometry(453, 366, 200, 24);
    endText->setPlateColor(Qt::transparent);
    endText->setTextColor(analog->getEndTimeColor());
    endText->hide();
    connect(analog, &ZELAnalogClock::endTimeChanged, this, &ClockFace::showEndTime);
}

void ClockFace::start()
{
    clockCheck->start();
}

void ClockFace::showVerdict()
{
    const QString text = clockCheck->warningText();
    clockWarning->setText(text);
    clockWarning->setAccessibleName(text);
    clockWarning->setVisible(!text.isEmpty());
}

void ClockFace::showEndTime()
{
    // Within the hour the marker alone says when; further ahead it stands
    // where an end within the hour would, so the text says which hour.
    const QTime end = analog->nextEndTime();
    const bool written = end.isValid() && !analog->endWithinHour();
    if (written) {
        //: Beside the digital clock: the daily end time when it is more than an hour ahead.
        endText->setText(tr("END %1").arg(ZEL::endTimeText(end)));
        endText->setAccessibleName(ZEL::endTimeName(end));
    }
    endText->setVisible(written);
}

void ClockFace::apply(const DisplaySettings &display)
{
    clockCheck->setLimitMs(display.clockMaxErrorMs);
    switch (display.endTime) {
    case DisplaySettings::EndTime::Off:
        analog->setEndTime(false);
        return;
    case DisplaySettings::EndTime::Daily:
        analog->setEndTimeHour(display.endTimeOfDay.hour());
        analog->setEndTimeMinute(display.endTimeOfDay.minute());
        analog->setEndTimeSecond(display.endTimeOfDay.second());
        break;
    case DisplaySettings::EndTime::Hourly:
        // An hour of 24 or more makes the clock's end time recur every hour.
        analog->setEndTimeHour(24);
        analog->setEndTimeMinute(display.endMinute);
        analog->setEndTimeSecond(0);
        break;
    }
    analog->setEndTime(true);
}
