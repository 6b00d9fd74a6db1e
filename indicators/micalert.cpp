// SPDX-License-Identifier: GPL-3.0-or-later
#include "micalert.h"

// Turns the time the microphone has been open into a warning state, and computes the wait until
// that state next changes; both functions keep no state and give flashing precedence over amber.
MicAlert micAlert(qint64 openMs, const MicAlertTimes &times)
{
    const qint64 flashAt = qint64(times.flashAfterS) * 1000;
    if (times.flashAfterS > 0 && openMs >= flashAt) {
        // Each flash starts shown, counted from the moment the flashing began.
        const qint64 half = (openMs - flashAt) / micFlashHalfPeriodMs;
        return half % 2 == 0 ? MicAlert::FlashShown : MicAlert::FlashHidden;
    }
    if (times.amberAfterS > 0 && openMs >= qint64(times.amberAfterS) * 1000)
        return MicAlert::Amber;
    return MicAlert::None;
}

qint64 msToNextMicAlertChange(qint64 openMs, const MicAlertTimes &times)
{
    const qint64 flashAt = qint64(times.flashAfterS) * 1000;
    // With flashAfterS 10 and openMs 10300, the flashing is 300 ms old, so 250 - 300 % 250 leaves
    // 200 ms.
    if (times.flashAfterS > 0 && openMs >= flashAt)
        return micFlashHalfPeriodMs - (openMs - flashAt) % micFlashHalfPeriodMs;
    qint64 next = -1;
    const qint64 amberAt = qint64(times.amberAfterS) * 1000;
    if (times.amberAfterS > 0 && openMs < amberAt)
        next = amberAt - openMs;
    // The sooner of the steps still ahead wins; -1 stays only when none is left.
    if (times.flashAfterS > 0 && (next < 0 || flashAt - openMs < next))
        next = flashAt - openMs;
    return next;
}
