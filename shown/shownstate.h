// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "consolestate.h"
#include "shownrules.h"

#include <QString>
#include <QTime>

#include <array>
#include <cstdint>

// What the window knows of its link to the console.
struct ShownLink
{
    // Level reports arrive: the console answers.
    bool online = false;
    // The console's state has been asked for and the link not lost since:
    // the microphone time runs.
    bool live = false;
    // Why the last open failed; empty while a link is open.
    QString openFailure;
    // Opened, and the first report not yet in.
    bool waiting = false;
    QString host;
    uint16_t receivePort = 0;
    // Levels came since the link was opened.
    bool heard = false;
    QTime lostAt;
};

struct ShownModule
{
    // The console's state of the module; false and grey while offline.
    bool on = false;
    bool second = false;
    Shown::ColourCodes codes{};
    // The code the button shows when it does not flash.
    int32_t colour = 0;
    bool voicetrack = false;
    QString caption;

    bool operator==(const ShownModule &o) const
    {
        return on == o.on && second == o.second && codes == o.codes && colour == o.colour &&
               voicetrack == o.voicetrack && caption == o.caption;
    }
    bool operator!=(const ShownModule &o) const { return !(*this == o); }
};

// What the window shows, decided in this one place for the lamps, the module
// strip, the accessible names and the feeds alike. The flash phases and the
// timers that drive them stay with what flashes.
struct ShownState
{
    bool online = false;
    std::array<bool, Shown::LampCount> lamps{};
    std::array<ShownModule, 6> modules;
    bool micTimeShown = false;
    // Milliseconds since the epoch at which the shown microphone time
    // started; 0 while none is shown.
    qint64 micSince = 0;
    // Why there is no console, for the banner; empty while online.
    QString linkReason;
    double silenceThreshold = -50.0;

    bool operator==(const ShownState &o) const
    {
        return online == o.online && lamps == o.lamps && modules == o.modules &&
               micTimeShown == o.micTimeShown && micSince == o.micSince &&
               linkReason == o.linkReason && silenceThreshold == o.silenceThreshold;
    }
    bool operator!=(const ShownState &o) const { return !(*this == o); }
};

// micStart: when the microphone time started, in milliseconds since the
// epoch. captions: the modules' source captions, module 1 first.
ShownState shownState(const ConsoleState::Snapshot &console, const ShownLink &link, qint64 micStart,
                      const std::array<QString, 6> &captions);
