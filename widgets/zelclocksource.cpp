#include "zelclocksource.h"

namespace ZEL {

TimeSource currentTime = &QTime::currentTime;
DateSource currentDate = &QDate::currentDate;

} // namespace ZEL
