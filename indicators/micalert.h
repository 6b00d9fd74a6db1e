// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

// How the microphone timer warns that the microphone has been open too long.
enum class MicAlert
{
    None,
    Amber,
    // Flashing: the text shown (amber) or hidden, 250 ms each.
    FlashShown,
    FlashHidden,
};

struct MicAlertTimes
{
    // Seconds the microphone may be open before the text turns amber, and
    // before it flashes; 0 turns that step off.
    int amberAfterS = 0;
    int flashAfterS = 0;
};

constexpr qint64 micFlashHalfPeriodMs = 250;

MicAlert micAlert(qint64 openMs, const MicAlertTimes &times);

// Milliseconds from openMs to the next change of micAlert, or -1 when there
// is none to come.
qint64 msToNextMicAlertChange(qint64 openMs, const MicAlertTimes &times);
