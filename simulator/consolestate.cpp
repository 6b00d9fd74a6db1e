// SPDX-License-Identifier: GPL-3.0-or-later
#include "consolestate.h"

#include <cstring>
#include <sstream>

namespace consolesim {

namespace {

void put32(std::vector<uint8_t> &out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

void putFloat(std::vector<uint8_t> &out, double value)
{
    const float f = float(value);
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    put32(out, bits);
}

constexpr int MicModules = 2;

} // namespace

ConsoleState::ConsoleState()
{
    // Two presenter microphones, two USB players, a line input and a VoIP
    // codec; the players are up, the microphones closed, the studio on air.
    const int32_t on[ModuleCount] = {0, 0, 1, 1, 0, 0, 0, 0};
    const int32_t source[SourceCount] = {1, 1, 1, 0, 1, 1};
    for (int i = 0; i < ModuleCount; ++i) {
        moduleOn[i] = on[i];
        moduleAlt[i] = 0;
        moduleVoicetrack[i] = 0;
        // A live microphone shows red; any other source green when on.
        moduleColor[i][0] = i < MicModules ? 1 : 2;
        moduleColor[i][1] = i < MicModules ? 2 : 1;
        moduleColor[i][2] = 0;
    }
    for (int i = 0; i < SourceCount; ++i)
        sourceType[i] = source[i];
    silenceThreshold = -40;
    silenceChannel = 2;
    silenceEnabled = 1;
    for (int32_t &s : signal)
        s = 0;
    signal[OnAir1] = 1;
}

uint32_t ConsoleState::signalCode(Signal s)
{
    switch (s) {
    case OnAir1:
    case OnAir2:
        return 104;
    case NonStop:
        return 101;
    case MicOn:
        return 102;
    case SilenceAlarm:
        return 105;
    case CrmMute:
        return 107;
    case TelRing:
    case SignalCount:
        break;
    }
    return 112;
}

bool ConsoleState::isMessageCode(uint32_t code)
{
    switch (code) {
    case 73:
    case 75:
    case 96:
    case 98:
    case 100:
    case 101:
    case 102:
    case 104:
    case 105:
    case 107:
    case 111:
    case 112:
    case 128:
        return true;
    default:
        return false;
    }
}

std::vector<uint8_t> ConsoleState::payload(uint32_t code) const
{
    std::vector<uint8_t> out;
    switch (code) {
    case 73:
        for (const auto &colours : moduleColor)
            for (int32_t c : colours)
                put32(out, uint32_t(c));
        break;
    case 75:
        out.push_back(uint8_t(silenceThreshold));
        out.insert(out.end(), 7, 0);
        put32(out, uint32_t(silenceChannel));
        put32(out, uint32_t(silenceEnabled));
        break;
    case 96:
        for (int32_t v : moduleOn)
            put32(out, uint32_t(v));
        break;
    case 98:
        for (int32_t v : moduleAlt)
            put32(out, uint32_t(v));
        break;
    case 100:
        for (int32_t v : sourceType)
            put32(out, uint32_t(v));
        break;
    case 101:
        put32(out, uint32_t(signal[NonStop]));
        break;
    case 102:
        put32(out, uint32_t(signal[MicOn]));
        break;
    case 104:
        put32(out, uint32_t(signal[OnAir1]));
        put32(out, uint32_t(signal[OnAir2]));
        break;
    case 105:
        put32(out, uint32_t(signal[SilenceAlarm]));
        break;
    case 107:
        put32(out, uint32_t(signal[CrmMute]));
        break;
    case 111:
        for (int32_t v : moduleVoicetrack)
            put32(out, uint32_t(v));
        break;
    case 112:
        put32(out, uint32_t(signal[TelRing]));
        break;
    case 128:
        // Slots 2 and 3 carry the programme's mono sum, which a meter bridge
        // does not show.
        putFloat(out, levels.progLeft);
        putFloat(out, levels.progRight);
        putFloat(out, (levels.progLeft + levels.progRight) / 2);
        putFloat(out, (levels.progLeft + levels.progRight) / 2);
        putFloat(out, levels.crmLeft);
        putFloat(out, levels.crmRight);
        break;
    default:
        break;
    }
    return out;
}

bool ConsoleState::updateMicOn()
{
    int32_t mic = 0;
    for (int i = 0; i < MicModules; ++i)
        if (sourceType[i] != 0 && moduleOn[i] == 1)
            mic = 1;
    if (mic == signal[MicOn])
        return false;
    signal[MicOn] = mic;
    return true;
}

std::string ConsoleState::describe() const
{
    std::ostringstream out;
    auto row = [&out](const char *name, const int32_t *values, int count) {
        out << name;
        for (int i = 0; i < count; ++i)
            out << ' ' << values[i];
        out << '\n';
    };
    row("module on:", moduleOn, ModuleCount);
    row("module alt:", moduleAlt, ModuleCount);
    row("module voicetrack:", moduleVoicetrack, ModuleCount);
    out << "module colour (on alt off):";
    for (const auto &c : moduleColor)
        out << ' ' << c[0] << '/' << c[1] << '/' << c[2];
    out << '\n';
    row("source:", sourceType, SourceCount);
    out << "silence: threshold " << int(silenceThreshold) << " channel " << silenceChannel
        << " enabled " << silenceEnabled << '\n';
    out << "signals: onair1 " << signal[OnAir1] << " onair2 " << signal[OnAir2] << " nonstop "
        << signal[NonStop] << " mic " << signal[MicOn] << " silence " << signal[SilenceAlarm]
        << " crmmute " << signal[CrmMute] << " phone " << signal[TelRing] << '\n';
    out << "levels: " << levels.progLeft << ' ' << levels.progRight << ' ' << levels.crmLeft << ' '
        << levels.crmRight << '\n';
    return out.str();
}

} // namespace consolesim
