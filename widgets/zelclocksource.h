#pragma once

#include <QDate>
#include <QTime>

// Where the clock widgets read the wall clock. The application leaves these at
// their defaults; a test points them at a time of its own to draw a chosen
// moment.
namespace ZEL {

using TimeSource = QTime (*)();
using DateSource = QDate (*)();

extern TimeSource currentTime;
extern DateSource currentDate;

} // namespace ZEL
