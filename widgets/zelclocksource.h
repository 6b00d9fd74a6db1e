// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>

// Where the clock widgets read the wall clock. The application leaves it at
// its default; a test points it at a moment of its own. Time and date come
// from one reading, so a tick just before midnight cannot pair the old time
// with the new date.
namespace ZEL {

using DateTimeSource = QDateTime (*)();

extern DateTimeSource currentDateTime;

} // namespace ZEL
