// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary console messages into the console state alone, each with a
// payload of exactly the size the library guarantees for its code; the
// window-wide target (fuzz_callback) also runs the frames and paints.
//
// Input: the records of records.h, as fuzz_callback's, whose corpus seeds
// this one.
#include "consolestate.h"
#include "records.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ConsoleState state;
    int64_t now = 0;
    forEachRecord(data, size, [&](uint32_t code, const void *payload) {
        const uint32_t seq = state.levelSeq();
        const ConsoleState::Followup followup = state.apply(code, payload, ++now);
        // Only a level report moves the seqlock on, by one whole report, and
        // the newest levels are then the snapshot's, with this report's time.
        const bool levels = followup == ConsoleState::LevelsReported;
        if (levels != (code == ORVANE_MSG_LEVELS) || state.levelSeq() != seq + (levels ? 2u : 0u))
            std::abort();
        const ConsoleState::Levels newest = state.newestLevels();
        const ConsoleState::Snapshot s = state.snapshot();
        if (std::memcmp(newest.levels.data(), s.levels.data(), sizeof s.levels) != 0)
            std::abort();
        if (levels && newest.at != now)
            std::abort();
    });
    return 0;
}
