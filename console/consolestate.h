// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "levelscale.h"
#include "orvane_protocol.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

// What the console last said, written by one thread (the library's, through
// apply) and read by any other without a lock: every field and array element
// is an atomic of its own width, so no value is ever torn, and the four
// levels and their time of arrival are read from one report by a seqlock.
class ConsoleState
{
public:
    // What the window does next for a message, in the order it does it.
    enum Followup
    {
        Nothing,
        RedrawModules,
        ConfigSilenceDetection,
        // The source types' captions change.
        SourceCaptions,
        RedrawSignals,
        // The microphone's timer first, then the signals.
        HandleMicTimerAndRedrawSignals,
        // The voice-track flags change; no redraw of their own.
        VoicetrackFlags,
        LevelsReported
    };

    struct Snapshot
    {
        // Programme left and right, control room left and right.
        std::array<double, 4> levels{};
        std::array<int32_t, ORVANE_MODULE_COUNT> moduleOn{};
        std::array<int32_t, ORVANE_MODULE_COUNT> moduleAlt{};
        std::array<std::array<int32_t, 3>, ORVANE_MODULE_COUNT> moduleColor{};
        std::array<int32_t, ORVANE_MODULE_COUNT> moduleVoicetrack{};
        // The sources with a microphone or USB caption, as last reported.
        std::array<bool, ORVANE_SOURCE_COUNT> sourceTypes{};
        int8_t silenceThreshold = 0;
        int32_t silenceChannel = 0;
        int32_t silenceEnabled = 0;
        int32_t onAir1 = 0;
        int32_t onAir2 = 0;
        int32_t nonStop = 0;
        int32_t micOn = 0;
        int32_t silenceAlarm = 0;
        int32_t crmMute = 0;
        int32_t telRing = 0;
    };

    // One level report: the four levels, when it arrived on the caller's
    // clock, and the seqlock's count, which moves on by two per report.
    struct Levels
    {
        std::array<double, 4> levels{};
        int64_t at = 0;
        uint32_t seq = 0;
    };

    ConsoleState();

    // Stores one message. payload holds at least as many bytes as the
    // library guarantees for code; a level report keeps now as its time, and
    // its levels are also handed to the caller in `reported`, where given.
    // Only one thread may call this.
    Followup apply(uint32_t code, const void *payload, int64_t now = 0,
                   std::array<double, 4> *reported = nullptr);

    Snapshot snapshot() const;
    // Written here, as the frames read it at every frame.
    Levels newestLevels() const
    {
        Levels l;
        for (;;) {
            l.seq = levelSeqCount.load(std::memory_order_acquire);
            if (l.seq & 1u)
                continue;
            for (size_t i = 0; i < levels.size(); ++i)
                l.levels[i] = levels[i].load(std::memory_order_relaxed);
            l.at = levelReportNs.load(std::memory_order_relaxed);
            std::atomic_thread_fence(std::memory_order_acquire);
            if (levelSeqCount.load(std::memory_order_relaxed) == l.seq)
                return l;
        }
    }
    // Moves on with each level report; a reader that saw this count has
    // seen every report up to it.
    uint32_t levelSeq() const { return levelSeqCount.load(); }

    // The link is lost: the levels fall to the floor (they carry no report
    // and leave the seqlock as it is) and the microphone counts as off.
    void dropLevels();
    void dropMicrophone();

private:
    struct Flag
    {
        std::atomic<int32_t> ConsoleState::*field;
        std::size_t offset;
    };
    struct FlagMessage
    {
        uint32_t code;
        Followup followup;
        Flag flags[2];
    };
    static const FlagMessage flagMessages[];

    std::array<std::atomic<double>, 4> levels;
    std::atomic<uint32_t> levelSeqCount{0};
    std::atomic<int64_t> levelReportNs{0};
    std::array<std::atomic<int32_t>, ORVANE_MODULE_COUNT> moduleOn{};
    std::array<std::atomic<int32_t>, ORVANE_MODULE_COUNT> moduleAlt{};
    std::array<std::array<std::atomic<int32_t>, 3>, ORVANE_MODULE_COUNT> moduleColor{};
    std::array<std::atomic<int32_t>, ORVANE_MODULE_COUNT> moduleVoicetrack{};
    std::array<std::atomic<bool>, ORVANE_SOURCE_COUNT> sourceTypes{};
    std::atomic<int8_t> silenceThreshold{0};
    std::atomic<int32_t> silenceChannel{0};
    std::atomic<int32_t> silenceEnabled{0};
    std::atomic<int32_t> onAir1{0};
    std::atomic<int32_t> onAir2{0};
    std::atomic<int32_t> nonStop{0};
    std::atomic<int32_t> micOn{0};
    std::atomic<int32_t> silenceAlarm{0};
    std::atomic<int32_t> crmMute{0};
    std::atomic<int32_t> telRing{0};
};
