// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QTime>

class QWidget;

namespace ZEL {

// Lets a screen reader read the meters' levels and the clocks' time: each
// names itself by its accessible name followed by what it shows ("Programme
// left, −12 dB"). Gives the widget set's objects the roles that reach a Linux
// desktop's screen reader: labels for the meters, clocks and badges, buttons
// for the labels made buttons, a notification for the announcer. Safe to
// call more than once.
void installAccessibleInterfaces();

// A level in dB as a studio writes it: a true minus sign, a plus sign above
// zero, the locale's decimal point.
QString decibelText(double db, int decimals);

// Tells a screen reader that what the widget's name says has changed. Tests
// count the calls: without a screen reader's bridge Qt passes no event on.
extern void (*tellNameChanged)(QWidget *widget);

// An end time as the clock face writes it: "17:41", with its seconds only
// where it has any.
QString endTimeText(const QTime &end);
// What a screen reader says of it: "End time 17:41".
QString endTimeName(const QTime &end);
// "2 hours 2 minutes left", in whole minutes counted up, and in seconds
// for the last minute.
QString timeLeftName(qint64 seconds);

} // namespace ZEL
