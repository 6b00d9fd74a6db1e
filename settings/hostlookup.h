// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHostInfo>
#include <QObject>
#include <QString>

#include <functional>

// Where the settings dialog looks the host up. The program leaves it at Qt's
// asynchronous look-up; a test puts a stand-in here that answers when and
// with what the test decides, so that no test depends on a name server (Qt 5
// sends even a literal address to one, for its name).
namespace HostLookup {

using Answer = std::function<void(const QHostInfo &)>;
// Starts looking `name` up. `answer` is called later, in the thread of
// `context`, and not at all once `context` is destroyed.
using Start = void (*)(const QString &name, QObject *context, Answer answer);

extern Start start;

void startWithQt(const QString &name, QObject *context, Answer answer);

} // namespace HostLookup
