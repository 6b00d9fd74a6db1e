// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shownrules.h"

#include <QString>

#include <array>
#include <cstdint>

// What the window shows, handed to the feeds on the GUI thread. A plain value:
// the feeds never see the window, the console state behind it or the link.
namespace Feeds {

// The seven lamps in the window's column, top to bottom.
using Shown::CrmMuteLamp;
using Shown::Lamp;
using Shown::LampCount;
using Shown::MicOnLamp;
using Shown::NonStopLamp;
using Shown::OnAir1Lamp;
using Shown::OnAir2Lamp;
using Shown::SilenceAlarmLamp;
using Shown::TelephoneLamp;

struct Module
{
    bool on = false;
    bool second = false;
    // The console's colour codes: when on, when on in the second state, when off.
    Shown::ColourCodes colours{};
    bool voicetrack = false;
    QString caption;

    bool operator==(const Module &o) const
    {
        return on == o.on && second == o.second && colours == o.colours &&
               voicetrack == o.voicetrack && caption == o.caption;
    }
    bool operator!=(const Module &o) const { return !(*this == o); }
};

struct State
{
    bool online = false;
    std::array<Module, 6> modules;
    std::array<bool, LampCount> lamps{};
    // Milliseconds since the epoch at which the microphone timer started; 0
    // while no microphone is on.
    int64_t micSince = 0;
    double silenceThreshold = -50.0;
    bool silenceLeft = false;
    bool silenceRight = false;

    bool operator==(const State &o) const
    {
        return online == o.online && modules == o.modules && lamps == o.lamps &&
               micSince == o.micSince && silenceThreshold == o.silenceThreshold &&
               silenceLeft == o.silenceLeft && silenceRight == o.silenceRight;
    }
    bool operator!=(const State &o) const { return !(*this == o); }
};

// The console's four reported levels in dB: programme left and right,
// control room left and right.
using Levels = std::array<double, 4>;

// The colour a module shows when it does not flash: the console's code as a
// word, "red", "green" or "grey".
const char *steadyColour(const Module &module);
const char *colourName(int32_t code);
const char *lampKey(Lamp lamp);

} // namespace Feeds
