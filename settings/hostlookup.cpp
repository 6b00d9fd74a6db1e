// SPDX-License-Identifier: GPL-3.0-or-later
#include "hostlookup.h"

namespace HostLookup {

// Forwards a look-up made through start to QHostInfo, moving the answer along.
Start start = &startWithQt;

void startWithQt(const QString &name, QObject *context, Answer answer)
{
    QHostInfo::lookupHost(name, context, std::move(answer));
}

} // namespace HostLookup
