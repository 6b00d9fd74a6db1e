// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The console simulator run in-process on a thread of its own, and a check
// that the window shows exactly the console's state, for the soak and hostile
// traffic tests.

#include "mainwindowprobe.h"

#include "lampcolumn.h"
#include "modulestrip.h"
#include "simulatedconsole.h"

#include "mylabel.h"
#include "zelppmmeter.h"

#include <QHostAddress>
#include <QSettings>
#include <QStringList>
#include <QUdpSocket>

#include <cmath>
#include <string>
#include <thread>
#include <utility>

// Every difference between what the window holds and shows and the
// console's state; empty when the window is right.
QStringList shownDifferences(MainWindow &w, const ConsoleSim::ConsoleState &c);

// Waits until the window holds and shows the console's state; names what
// still differs when it never does.
#define TRY_SHOWS_STATE(window, state, timeout)                                                    \
    QTRY_VERIFY2_WITH_TIMEOUT(                                                                     \
        shownDifferences(window, state).isEmpty(),                                                 \
        qPrintable(shownDifferences(window, state).join(QLatin1String("; "))), timeout)

// Two loopback UDP ports that are free at the time of the call.
inline std::pair<quint16, quint16> freePorts()
{
    // Port 0 lets the system choose a free port for each socket. Both sockets are open at once, so
    // the two numbers differ.
    QUdpSocket a;
    QUdpSocket b;
    a.bind(QHostAddress(QHostAddress::LocalHost), 0);
    b.bind(QHostAddress(QHostAddress::LocalHost), 0);
    // The braces are filled before the sockets are destroyed, and their destruction frees both
    // ports for the window and the simulator. Nothing reserves them after that, so use them soon.
    return {a.localPort(), b.localPort()};
}

// Points the window that is built next at a console on this machine.
inline void storeLinkSettings(quint16 appPort, quint16 consolePort)
{
    // These two names select the store that is cleared and filled. They have to stay the ones the
    // window reads its settings under.
    QSettings settings("Zelmark", "Talvix Meters");
    // Clears whatever an earlier run or test stored, so that the window starts from its defaults
    // plus the three values below.
    settings.clear();
    settings.setValue("remote_host", "127.0.0.1");
    // The ports cross over: the window sends to the port the console listens on and receives on
    // the port the console sends to.
    settings.setValue("udp_send", consolePort);
    settings.setValue("udp_recv", appPort);
    // Writes the values out now, so that the settings object the window opens finds them.
    settings.sync();
}

// Compares twice: first the state the window holds, then the widgets drawn from it. It collects
// every mismatch instead of stopping at the first, so a timeout in TRY_SHOWS_STATE names them all.
inline QStringList shownDifferences(MainWindow &w, const ConsoleSim::ConsoleState &c)
{
    using P = MainWindowProbe;
    QStringList d;
    const auto check = [&d](const QString &what, auto shown, auto expected) {
        // Callers cast flags and small integers to int, so both sides compare and print as plain
        // numbers.
        if (shown != expected)
            d << QStringLiteral("%1: %2, console %3").arg(what).arg(shown).arg(expected);
    };
    // Only 1 selects the active picture. A flag of 0 or 2 gives the inactive one: "onair1" with 2
    // expects onair1-inactive.png.
    const auto sheet = [](const char *name, int32_t flag) {
        return QStringLiteral("image: url(:/resources/png/OrvaneMeterIcons2/signals/%1-%2.png);")
            .arg(QLatin1String(name), QLatin1String(flag == 1 ? "active" : "inactive"));
    };
    using ConsoleSim::Signal;

    // Being offline counts as a difference even when every value still matches. The link-loss test
    // relies on this when it expects a non-empty list after the levels stop.
    if (!w.link().isOnline())
        d << QStringLiteral("offline");
    // Taken once, so all the comparisons of held state below read the same copy while messages
    // keep arriving.
    const ConsoleState::Snapshot s = w.consoleState().snapshot();
    for (int m = 0; m < ConsoleSim::ModuleCount; ++m) {
        check(QStringLiteral("module %1 on").arg(m), int(s.moduleOn[m]), c.moduleOn[m]);
        check(QStringLiteral("module %1 alt").arg(m), int(s.moduleAlt[m]), c.moduleAlt[m]);
        check(QStringLiteral("module %1 voicetrack").arg(m), int(s.moduleVoicetrack[m]),
              c.moduleVoicetrack[m]);
        // The three colours are, in order, for a module that is on, one that is on with alt set,
        // and one that is off; the button check below picks by that order.
        for (int k = 0; k < 3; ++k)
            check(QStringLiteral("module %1 colour %2").arg(m).arg(k), int(s.moduleColor[m][k]),
                  c.moduleColor[m][k]);
    }
    check(QStringLiteral("silence threshold"), int(s.silenceThreshold), int(c.silenceThreshold));
    check(QStringLiteral("silence channel"), int(s.silenceChannel), c.silenceChannel);
    check(QStringLiteral("silence enabled"), int(s.silenceEnabled), c.silenceEnabled);
    check(QStringLiteral("on air 1"), int(s.onAir1), c.signal[Signal::OnAir1]);
    check(QStringLiteral("on air 2"), int(s.onAir2), c.signal[Signal::OnAir2]);
    check(QStringLiteral("non-stop"), int(s.nonStop), c.signal[Signal::NonStop]);
    check(QStringLiteral("microphone"), int(s.micOn), c.signal[Signal::MicOn]);
    // The alarm is compared only as held state; none of the lamp checks below covers it.
    check(QStringLiteral("silence alarm"), int(s.silenceAlarm), c.signal[Signal::SilenceAlarm]);
    check(QStringLiteral("control-room mute"), int(s.crmMute), c.signal[Signal::CrmMute]);
    check(QStringLiteral("telephone"), int(s.telRing), c.signal[Signal::TelRing]);

    // What the user sees: lamps, module buttons, source captions and bars.
    check(QStringLiteral("on air 1 lamp"), P::form<QLabel>(w, "label_onair1")->styleSheet(),
          sheet("onair1", c.signal[Signal::OnAir1]));
    check(QStringLiteral("on air 2 lamp"), P::form<QLabel>(w, "label_onair2")->styleSheet(),
          sheet("onair2", c.signal[Signal::OnAir2]));
    check(QStringLiteral("non-stop lamp"), w.lampColumn().nonStopButton()->styleSheet(),
          sheet("nonstop", c.signal[Signal::NonStop]));
    check(QStringLiteral("microphone lamp"), P::form<QLabel>(w, "label_micon")->styleSheet(),
          sheet("micon", c.signal[Signal::MicOn]));
    check(QStringLiteral("control-room mute lamp"),
          P::form<QLabel>(w, "label_crmmute")->styleSheet(),
          sheet("crmmute", c.signal[Signal::CrmMute]));
    check(QStringLiteral("telephone lamp"), P::form<QLabel>(w, "label_telring")->styleSheet(),
          sheet("phone", c.signal[Signal::TelRing]));
    for (int m = 0; m < 6; ++m) {
        // A voice-tracked module has no steady button picture to compare with, so only its held
        // state is checked.
        if (c.moduleVoicetrack[m] != 0)
            continue;
        const int32_t *colour = c.moduleColor[m];
        // With colours {1, 2, 0}, a module that is on expects 1, one that is on with alt expects
        // 2, and one that is off expects 0 whatever its alt flag says.
        const int32_t code = c.moduleOn[m] != 1    ? colour[2]
                             : c.moduleAlt[m] == 1 ? colour[1]
                                                   : colour[0];
        // Codes other than 1 and 2 all show grey, so a change from 0 to 3 does not alter the
        // picture.
        const char *word = code == 1 ? "red" : code == 2 ? "green" : "grey";
        // The pictures are numbered from 1, the modules from 0: module 0 in green expects
        // 1-green.png.
        check(QStringLiteral("module %1 button").arg(m), w.moduleStrip().button(m)->styleSheet(),
              QStringLiteral("image: url(:/resources/png/OrvaneMeterIcons2/sunken/%1-%2.png);")
                  .arg(m + 1)
                  .arg(QLatin1String(word)));
    }
    // The caption for a non-zero source type depends on the module's position; with type 0 each
    // module shows LINE.
    const char *const sources[6] = {"MIC", "MIC", "USB", "USB", "USB", "VOIP"};
    QLabel *const captions[6] = {
        P::form<QLabel>(w, "label_src_1"), P::form<QLabel>(w, "label_src_2"),
        P::form<QLabel>(w, "label_src_3"), P::form<QLabel>(w, "label_src_4"),
        P::form<QLabel>(w, "label_src_5"), P::form<QLabel>(w, "label_src_6")};
    for (int m = 0; m < 6; ++m)
        check(QStringLiteral("module %1 caption").arg(m), captions[m]->text(),
              QLatin1String(c.sourceType[m] ? sources[m] : "LINE"));
    const std::pair<ZELPPMMeter *, double> bars[4] = {
        {P::form<ZELPPMMeter>(w, "ProgLeft"), c.levels.progLeft},
        {P::form<ZELPPMMeter>(w, "ProgRight"), c.levels.progRight},
        {P::form<ZELPPMMeter>(w, "CrmLeft"), c.levels.crmLeft},
        {P::form<ZELPPMMeter>(w, "CrmRight"), c.levels.crmRight}};
    for (const auto &bar : bars) {
        // The bar position is a computed level, so a quarter of a decibel is allowed: -12.2
        // against -12 passes, -12.5 is reported. A bar still moving towards its level is reported
        // until it gets there, which is why callers poll.
        if (std::abs(bar.first->getdBPosition() - bar.second) > 0.25)
            d << QStringLiteral("%1 at %2 dB, console %3 dB")
                     .arg(bar.first->objectName())
                     .arg(bar.first->getdBPosition())
                     .arg(bar.second);
    }
    return d;
}
