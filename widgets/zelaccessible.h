// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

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

} // namespace ZEL
