// SPDX-License-Identifier: GPL-3.0-or-later
#include "consolestate.h"

#include "wire.h"

#include <cstring>
#include <sstream>

namespace ConsoleSim {

namespace {

// Appends the value low byte first: 0x01020304 goes out as 04 03 02 01. Callers cast signed fields
// to uint32_t, so -1 becomes four 0xff bytes.
void put32(std::vector<uint8_t> &out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

// Overwrites four bytes in place and does not grow the vector, so the caller must already have
// resized it to at least offset + 4 bytes. The level is narrowed from double to a 32-bit float.
void putFloatAt(std::vector<uint8_t> &out, size_t offset, double value)
{
    const float f = float(value);
    uint32_t bits;
    // Copying the bytes gets at the float's bit pattern without breaking the aliasing rules; -1.0f
    // becomes 0xbf800000.
    std::memcpy(&bits, &f, sizeof bits);
    orvane::wire::writeU32(out.data() + offset, bits);
}

// Modules 0 and 1 are the microphones. The default colours and updateMicOn both go by this number,
// so changing it moves both together.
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
        moduleColor[i][0] = i < MicModules ? ORVANE_COLOUR_RED : ORVANE_COLOUR_GREEN;
        moduleColor[i][1] = i < MicModules ? ORVANE_COLOUR_GREEN : ORVANE_COLOUR_RED;
        moduleColor[i][2] = 0;
    }
    for (int i = 0; i < SourceCount; ++i)
        sourceType[i] = source[i];
    silenceThreshold = -40;
    silenceChannel = 2;
    silenceEnabled = 1;
    for (int32_t &s : signal)
        s = 0;
    // The microphone modules start off, so the MicOn signal of 0 already agrees with what
    // updateMicOn would compute.
    signal[OnAir1] = 1;
}

// Both on-air signals map to one message, so changing either sends the pair. There is no default
// label, which lets a compiler that checks enum switches point at a Signal added later.
uint32_t ConsoleState::signalCode(Signal s)
{
    switch (s) {
    case OnAir1:
    case OnAir2:
        return ORVANE_MSG_ON_AIR;
    case NonStop:
        return ORVANE_MSG_NON_STOP;
    case MicOn:
        return ORVANE_MSG_MIC_ON;
    case SilenceAlarm:
        return ORVANE_MSG_SILENCE_ALARM;
    case CrmMute:
        return ORVANE_MSG_CRM_MUTE;
    case TelRing:
    case SignalCount:
        break;
    }
    return ORVANE_MSG_TEL_RING;
}

bool ConsoleState::isMessageCode(uint32_t code)
{
    for (const uint32_t known : orvane::wire::ConsoleMessages)
        if (code == known)
            return true;
    return false;
}

// Reads the fields as they are at the call, so a change must be stored before its message is
// built. Plain arrays and single signals are appended word by word; layouts with named offsets are
// resized first, which zero-fills them, and then written in place. It takes no lock itself.
std::vector<uint8_t> ConsoleState::payload(uint32_t code) const
{
    std::vector<uint8_t> out;
    switch (code) {
    case ORVANE_MSG_MODULE_COLOURS:
        // Goes module by module with three words each, so the off colour of module 1 is word 1 * 3
        // + 2 = 5, at byte 20.
        for (const auto &colours : moduleColor)
            for (int32_t c : colours)
                put32(out, uint32_t(c));
        break;
    case ORVANE_MSG_SILENCE_CONFIG:
        out.resize(ORVANE_MSG_SILENCE_CONFIG_SIZE);
        // The threshold takes a single byte in two's complement: -40 goes out as 0xd8.
        out[ORVANE_SILENCE_THRESHOLD_OFFSET] = uint8_t(silenceThreshold);
        orvane::wire::writeU32(out.data() + ORVANE_SILENCE_CHANNEL_OFFSET,
                               uint32_t(silenceChannel));
        orvane::wire::writeU32(out.data() + ORVANE_SILENCE_ENABLED_OFFSET,
                               uint32_t(silenceEnabled));
        break;
    case ORVANE_MSG_MODULE_ON:
        for (int32_t v : moduleOn)
            put32(out, uint32_t(v));
        break;
    case ORVANE_MSG_MODULE_ALT:
        for (int32_t v : moduleAlt)
            put32(out, uint32_t(v));
        break;
    case ORVANE_MSG_SOURCE_TYPES:
        for (int32_t v : sourceType)
            put32(out, uint32_t(v));
        break;
    case ORVANE_MSG_NON_STOP:
        put32(out, uint32_t(signal[NonStop]));
        break;
    case ORVANE_MSG_MIC_ON:
        put32(out, uint32_t(signal[MicOn]));
        break;
    case ORVANE_MSG_ON_AIR:
        out.resize(ORVANE_MSG_ON_AIR_SIZE);
        orvane::wire::writeU32(out.data() + ORVANE_ON_AIR_1_OFFSET, uint32_t(signal[OnAir1]));
        orvane::wire::writeU32(out.data() + ORVANE_ON_AIR_2_OFFSET, uint32_t(signal[OnAir2]));
        break;
    case ORVANE_MSG_SILENCE_ALARM:
        put32(out, uint32_t(signal[SilenceAlarm]));
        break;
    case ORVANE_MSG_CRM_MUTE:
        put32(out, uint32_t(signal[CrmMute]));
        break;
    case ORVANE_MSG_VOICETRACK:
        for (int32_t v : moduleVoicetrack)
            put32(out, uint32_t(v));
        break;
    case ORVANE_MSG_TEL_RING:
        put32(out, uint32_t(signal[TelRing]));
        break;
    case ORVANE_MSG_LEVELS: {
        // The mono sum goes out twice, as the console sends it; a meter
        // bridge does not show it.
        const double mono = (levels.progLeft + levels.progRight) / 2;
        out.resize(ORVANE_MSG_LEVELS_SIZE);
        putFloatAt(out, ORVANE_LEVEL_PROG_LEFT_OFFSET, levels.progLeft);
        putFloatAt(out, ORVANE_LEVEL_PROG_RIGHT_OFFSET, levels.progRight);
        putFloatAt(out, ORVANE_LEVEL_PROG_MONO_OFFSET, mono);
        putFloatAt(out, ORVANE_LEVEL_PROG_MONO_2_OFFSET, mono);
        putFloatAt(out, ORVANE_LEVEL_CRM_LEFT_OFFSET, levels.crmLeft);
        putFloatAt(out, ORVANE_LEVEL_CRM_RIGHT_OFFSET, levels.crmRight);
        break;
    }
    default:
        break;
    }
    return out;
}

// One open microphone is enough: with module 0 off and module 1 on, the signal is 1 as long as
// source 1 is nonzero. The result replaces whatever the signal held, including a value set
// directly by a command. Callers send the microphone message only on true, so an unchanged state
// causes no extra datagram.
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
    // Without the cast to int the stream would print the int8_t threshold as a character.
    out << "silence: threshold " << int(silenceThreshold) << " channel " << silenceChannel
        << " enabled " << silenceEnabled << '\n';
    out << "signals: onair1 " << signal[OnAir1] << " onair2 " << signal[OnAir2] << " nonstop "
        << signal[NonStop] << " mic " << signal[MicOn] << " silence " << signal[SilenceAlarm]
        << " crmmute " << signal[CrmMute] << " phone " << signal[TelRing] << '\n';
    out << "levels: " << levels.progLeft << ' ' << levels.progRight << ' ' << levels.crmLeft << ' '
        << levels.crmRight << '\n';
    return out.str();
}

} // namespace ConsoleSim
