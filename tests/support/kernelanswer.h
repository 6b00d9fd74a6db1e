// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "clockcheck.h"

namespace TestSupport {

// What the kernel's clock discipline would answer, for the clock check's seam.
inline KernelClock kernelClockAnswer(bool unsynchronised, bool hasBound, qint64 maxErrorUs)
{
    KernelClock k;
    k.answered = true;
    k.unsynchronised = unsynchronised;
    k.hasErrorBound = hasBound;
    k.maxErrorUs = maxErrorUs;
    return k;
}

} // namespace TestSupport
