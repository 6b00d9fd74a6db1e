// SPDX-License-Identifier: GPL-3.0-or-later
#include "zelclocksource.h"

namespace ZEL {

DateTimeSource currentDateTime = &QDateTime::currentDateTime;

} // namespace ZEL
