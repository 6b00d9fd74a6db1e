// SPDX-License-Identifier: GPL-3.0-or-later
#include "shownstate.h"

#include <QCoreApplication>

namespace {

using Snapshot = ConsoleState::Snapshot;

QString linkReason(const ShownLink &link)
{
    if (link.online)
        return QString();
    if (!link.openFailure.isEmpty())
        return link.openFailure;
    // The port too: a wrong receive port must not read like a console that
    // is away. "Since" only once levels came, or a start would seem to have
    // had them.
    if (link.waiting)
        return QCoreApplication::translate("MainWindow",
                                           "Waiting for the console at %1 on receive port %2")
            .arg(link.host)
            .arg(link.receivePort);
    if (!link.heard)
        return QCoreApplication::translate(
                   "MainWindow", "No levels yet from the console at %1 on receive port %2")
            .arg(link.host)
            .arg(link.receivePort);
    return QCoreApplication::translate(
               "MainWindow", "No levels from the console at %1 on receive port %2 since %3")
        .arg(link.host)
        .arg(link.receivePort)
        .arg(link.lostAt.toString(QStringLiteral("hh:mm:ss")));
}

} // namespace

ShownState shownState(const Snapshot &console, const ShownLink &link, qint64 micStart,
                      const std::array<QString, 6> &captions)
{
    ShownState s;
    s.online = link.online;
    // Without the console its lamps are dark and its buttons grey, whatever it
    // said last: a lamp lit under NO CONSOLE would claim a state nobody
    // confirms. The telephone alone keeps its state, for a caller who may
    // still be waiting.
    for (int i = 0; i < Shown::LampCount; ++i)
        s.lamps[i] = (link.online || i == Shown::TelephoneLamp) &&
                     Shown::flagSet(console.*Shown::lampFacts(Shown::Lamp(i)).field);
    for (size_t i = 0; i < s.modules.size(); ++i) {
        ShownModule &m = s.modules[i];
        m.caption = captions[i];
        if (!link.online)
            continue;
        m.on = Shown::flagSet(console.moduleOn[i]);
        m.second = Shown::flagSet(console.moduleAlt[i]);
        m.codes = console.moduleColor[i];
        m.colour = Shown::steadyCode(m.on, m.second, m.codes);
        m.voicetrack = console.moduleVoicetrack[i] != 0;
    }
    s.micTimeShown = link.live && Shown::flagSet(console.micOn);
    s.micSince = s.micTimeShown ? micStart : 0;
    s.linkReason = linkReason(link);
    s.silenceThreshold = double(console.silenceThreshold);
    return s;
}
