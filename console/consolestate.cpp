// SPDX-License-Identifier: GPL-3.0-or-later
#include "consolestate.h"

#include <cstring>

namespace {

// Payloads are packed and carry no alignment: every value is copied out.
int32_t int32At(const void *payload, size_t offset)
{
    int32_t value;
    std::memcpy(&value, static_cast<const char *>(payload) + offset, sizeof value);
    return value;
}

// Widening a float to double is exact, so the stored level has the very value the console sent.
double float32At(const void *payload, size_t offset)
{
    float value;
    std::memcpy(&value, static_cast<const char *>(payload) + offset, sizeof value);
    return double(value);
}

// N comes from the field array, so the payload must hold 4 * N bytes; element 3, for example, is
// read at byte 12. Each element is stored by itself: a reader may meet new values beside old ones.
template <size_t N>
void storeInt32s(std::array<std::atomic<int32_t>, N> &fields, const void *payload)
{
    for (size_t i = 0; i < N; ++i)
        fields[i] = int32At(payload, sizeof(int32_t) * i);
}

} // namespace

// The messages that carry one or two int32 flags, and what follows each.
const ConsoleState::FlagMessage ConsoleState::flagMessages[] = {
    {ORVANE_MSG_NON_STOP, RedrawSignals, {{&ConsoleState::nonStop, ORVANE_FLAG_OFFSET}}},
    {ORVANE_MSG_MIC_ON,
     HandleMicTimerAndRedrawSignals,
     {{&ConsoleState::micOn, ORVANE_FLAG_OFFSET}}},
    {ORVANE_MSG_ON_AIR,
     RedrawSignals,
     {{&ConsoleState::onAir1, ORVANE_ON_AIR_1_OFFSET},
      {&ConsoleState::onAir2, ORVANE_ON_AIR_2_OFFSET}}},
    {ORVANE_MSG_SILENCE_ALARM, RedrawSignals, {{&ConsoleState::silenceAlarm, ORVANE_FLAG_OFFSET}}},
    {ORVANE_MSG_CRM_MUTE, RedrawSignals, {{&ConsoleState::crmMute, ORVANE_FLAG_OFFSET}}},
    {ORVANE_MSG_TEL_RING, RedrawSignals, {{&ConsoleState::telRing, ORVANE_FLAG_OFFSET}}},
};

// The levels are the only fields without an initialiser in the class, so they get their start
// value here, before any thread can read them.
ConsoleState::ConsoleState()
{
    for (std::atomic<double> &level : levels)
        level = LevelScale::floor;
}

// The flag table is searched first, then the switch. Nothing is redrawn here: the caller gets the
// follow-up to carry out, and an unknown code changes no field.
ConsoleState::Followup ConsoleState::apply(uint32_t code, const void *payload, int64_t now,
                                           std::array<double, 4> *reported)
{
    for (const FlagMessage &message : flagMessages) {
        if (message.code != code)
            continue;
        for (const Flag &flag : message.flags) {
            // A message with one flag leaves its second entry zeroed, which makes the member
            // pointer null; only the on-air message fills both.
            if (flag.field)
                this->*flag.field = int32At(payload, flag.offset);
        }
        return message.followup;
    }

    switch (code) {
    case ORVANE_MSG_MODULE_COLOURS:
        // The stride, not the size of three values, says where the next module's colours begin.
        for (size_t m = 0; m < moduleColor.size(); ++m) {
            for (size_t c = 0; c < moduleColor[m].size(); ++c)
                moduleColor[m][c] =
                    int32At(payload, ORVANE_MODULE_COLOURS_STRIDE * m + sizeof(int32_t) * c);
        }
        return RedrawModules;
    case ORVANE_MSG_MODULE_ON:
        storeInt32s(moduleOn, payload);
        return RedrawModules;
    case ORVANE_MSG_MODULE_ALT:
        storeInt32s(moduleAlt, payload);
        return RedrawModules;
    case ORVANE_MSG_SILENCE_CONFIG: {
        // The threshold is a single signed byte; read as an int32 it would take in the three bytes
        // after it.
        int8_t threshold;
        std::memcpy(&threshold,
                    static_cast<const char *>(payload) + ORVANE_SILENCE_THRESHOLD_OFFSET,
                    sizeof threshold);
        silenceThreshold = threshold;
        silenceChannel = int32At(payload, ORVANE_SILENCE_CHANNEL_OFFSET);
        silenceEnabled = int32At(payload, ORVANE_SILENCE_ENABLED_OFFSET);
        return ConfigSilenceDetection;
    }
    case ORVANE_MSG_SOURCE_TYPES:
        for (size_t i = 0; i < sourceTypes.size(); ++i)
            sourceTypes[i] = int32At(payload, sizeof(int32_t) * i) != 0;
        return SourceCaptions;
    case ORVANE_MSG_VOICETRACK:
        storeInt32s(moduleVoicetrack, payload);
        return VoicetrackFlags;
    case ORVANE_MSG_LEVELS: {
        const std::array<double, 4> report = {float32At(payload, ORVANE_LEVEL_PROG_LEFT_OFFSET),
                                              float32At(payload, ORVANE_LEVEL_PROG_RIGHT_OFFSET),
                                              float32At(payload, ORVANE_LEVEL_CRM_LEFT_OFFSET),
                                              float32At(payload, ORVANE_LEVEL_CRM_RIGHT_OFFSET)};
        // A copy of its own, so the caller can use the levels without going through the seqlock.
        if (reported)
            *reported = report;
        // Odd while the report is written.
        levelSeqCount.fetch_add(1, std::memory_order_relaxed);
        // Keeps the level stores behind the odd count. A reader that catches one of them then
        // finds the count changed and starts over: it began at 6, say, and now sees 7 or 8.
        std::atomic_thread_fence(std::memory_order_release);
        for (size_t i = 0; i < levels.size(); ++i)
            levels[i].store(report[i], std::memory_order_relaxed);
        levelReportNs.store(now, std::memory_order_relaxed);
        // Even again; the release makes the levels and their time visible to a reader that loads
        // this count. Wrapping from 4294967295 to 0 keeps odd and even in step.
        levelSeqCount.fetch_add(1, std::memory_order_release);
        return LevelsReported;
    }
    default:
        return Nothing;
    }
}

// Reads field by field without the seqlock, so the four levels may stem from two reports;
// newestLevels() is the one that keeps them together.
ConsoleState::Snapshot ConsoleState::snapshot() const
{
    Snapshot s;
    for (size_t i = 0; i < levels.size(); ++i)
        s.levels[i] = levels[i];
    for (size_t m = 0; m < moduleOn.size(); ++m) {
        s.moduleOn[m] = moduleOn[m];
        s.moduleAlt[m] = moduleAlt[m];
        for (size_t c = 0; c < moduleColor[m].size(); ++c)
            s.moduleColor[m][c] = moduleColor[m][c];
        s.moduleVoicetrack[m] = moduleVoicetrack[m];
    }
    for (size_t i = 0; i < sourceTypes.size(); ++i)
        s.sourceTypes[i] = sourceTypes[i];
    s.silenceThreshold = silenceThreshold;
    s.silenceChannel = silenceChannel;
    s.silenceEnabled = silenceEnabled;
    s.onAir1 = onAir1;
    s.onAir2 = onAir2;
    s.nonStop = nonStop;
    s.micOn = micOn;
    s.silenceAlarm = silenceAlarm;
    s.crmMute = crmMute;
    s.telRing = telRing;
    return s;
}

// The last report's time and count stay, so newestLevels() then gives the floor with that old
// time.
void ConsoleState::dropLevels()
{
    for (std::atomic<double> &level : levels)
        level = LevelScale::floor;
}

// The other flags keep their last values. ConsoleLink asks for the whole state again when reports
// return, which brings the microphone's real one.
void ConsoleState::dropMicrophone()
{
    micOn = 0;
}
