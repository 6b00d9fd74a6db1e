#include "zelclocksource.h"

namespace ZEL {

DateTimeSource currentDateTime = &QDateTime::currentDateTime;

} // namespace ZEL
