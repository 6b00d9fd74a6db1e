// SPDX-License-Identifier: GPL-3.0-or-later
#include "shownstate.h"

#include <QCoreApplication>

namespace {

QString linkReason(const ShownLink &link)
{
    if (link.online)
        return QString();
    if (!link.openFailure.isEmpty())
        return link.openFailure;
    if (link.waiting)
        return QCoreApplication::translate("MainWindow", "Waiting for the console at %1")
            .arg(link.host);
    return QCoreApplication::translate("MainWindow", "No levels from the console at %1 since %2")
        .arg(link.host, link.lostAt.toString(QStringLiteral("hh:mm:ss")));
}

} // namespace

ShownState shownState(const ShownConsole &console, const ShownLink &link, qint64 micStart,
                      const std::array<QString, 6> &captions)
{
    ShownState s;
    s.online = link.online;
    // Without the console its lamps are dark and its buttons grey, whatever it
    // said last: a lamp lit under NO CONSOLE would claim a state nobody
    // confirms. The telephone alone keeps its state, for a caller who may
    // still be waiting.
    for (int i = 0; i < Shown::LampCount; ++i)
        s.lamps[i] = (link.online || i == Shown::TelephoneLamp) && Shown::flagSet(console.lamps[i]);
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
    s.micTimeShown = link.live && Shown::flagSet(console.lamps[Shown::MicOnLamp]);
    s.micSince = s.micTimeShown ? micStart : 0;
    s.linkReason = linkReason(link);
    s.silenceThreshold = console.silenceThreshold;
    s.silenceMarks = console.silenceMarks;
    return s;
}
