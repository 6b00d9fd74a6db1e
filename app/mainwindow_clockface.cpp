// SPDX-License-Identifier: GPL-3.0-or-later
// The clock face beyond the time itself: a warning while the system clock
// cannot be trusted, and the end-time marker the operator asked for.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "clockcheck.h"
#include "zelanalogclock.h"
#include "zelbadge.h"

void MainWindow::createClockFace()
{
    // Above the digital time, inside the dial, where only the pointers pass;
    // made here rather than in the form, so that no widget of the form moves.
    clockWarning = new ZELBadge(ui->centralWidget);
    clockWarning->setObjectName(QStringLiteral("clockWarning"));
    clockWarning->setGeometry(368, 214, 370, 40);
    clockWarning->setPlateColor(QColor(170, 0, 0, 230));
    clockWarning->setTextColor(QColor(255, 255, 255));
    clockWarning->hide();

    clockCheck = new ClockCheck(this);
    connect(clockCheck, &ClockCheck::verdictChanged, this, &MainWindow::onClockVerdict);
}

void MainWindow::onClockVerdict()
{
    const QString text = clockCheck->warningText();
    clockWarning->setText(text);
    clockWarning->setAccessibleName(text);
    clockWarning->setVisible(!text.isEmpty());
}

void MainWindow::applyEndTime()
{
    ZELAnalogClock *clock = ui->AnalogClock;
    switch (display.endTime) {
    case DisplaySettings::EndTime::Off:
        clock->setEndTime(false);
        return;
    case DisplaySettings::EndTime::Daily:
        clock->setEndTimeHour(display.endTimeOfDay.hour());
        clock->setEndTimeMinute(display.endTimeOfDay.minute());
        clock->setEndTimeSecond(display.endTimeOfDay.second());
        break;
    case DisplaySettings::EndTime::Hourly:
        // An hour of 24 or more makes the clock's end time recur every hour.
        clock->setEndTimeHour(24);
        clock->setEndTimeMinute(display.endMinute);
        clock->setEndTimeSecond(0);
        break;
    }
    clock->setEndTime(true);
}
