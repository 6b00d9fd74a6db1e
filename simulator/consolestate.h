// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Everything the console reports, with the defaults of a studio at rest, and
// the payload of each of its messages.

#include "orvane_protocol.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ConsoleSim {

constexpr int ModuleCount = ORVANE_MODULE_COUNT;
constexpr int SourceCount = ORVANE_SOURCE_COUNT;

enum Signal
{
    OnAir1,
    OnAir2,
    NonStop,
    MicOn,
    SilenceAlarm,
    CrmMute,
    TelRing,
    SignalCount
};

struct Levels
{
    double progLeft = -50, progRight = -50, crmLeft = -50, crmRight = -50;
};

struct ConsoleState
{
    ConsoleState();

    int32_t moduleOn[ModuleCount];
    int32_t moduleAlt[ModuleCount];
    int32_t moduleColor[ModuleCount][3]; // on, on with second state, off
    int32_t moduleVoicetrack[ModuleCount];
    int32_t sourceType[SourceCount];
    int8_t silenceThreshold;
    int32_t silenceChannel;
    int32_t silenceEnabled;
    int32_t signal[SignalCount];
    Levels levels;

    // The console's message that carries this signal.
    static uint32_t signalCode(Signal signal);
    // Whether the console has a message of this code.
    static bool isMessageCode(uint32_t code);
    // The payload of the console's message of this code (empty for codes the
    // console does not send).
    std::vector<uint8_t> payload(uint32_t code) const;

    // The microphone signal follows the microphone modules (the first two,
    // when their source is a microphone). Returns true when it changed.
    bool updateMicOn();

    std::string describe() const;
};

} // namespace ConsoleSim
