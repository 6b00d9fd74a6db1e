// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary console messages into the console state alone, each with a
// payload of exactly the size the library guarantees for its code; the
// window-wide target (fuzz_callback) also runs the frames and paints.
//
// Input: as fuzz_callback's, whose corpus seeds this one. A sequence of
// records; each starts with a selector byte: below 0xf0 it picks one of the
// console's message codes, otherwise the next four bytes are the code. The
// code's payload follows; missing bytes read as zero.
#include "consolestate.h"
#include "wire.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ConsoleState state;
    size_t at = 0;
    int64_t now = 0;
    while (at < size) {
        const uint8_t selector = data[at++];
        uint32_t code;
        if (selector < 0xf0) {
            code =
                orvane::wire::ConsoleMessages[selector % std::size(orvane::wire::ConsoleMessages)];
        } else {
            uint8_t word[4] = {};
            const size_t n = size - at < 4 ? size - at : 4;
            std::memcpy(word, data + at, n);
            at += n;
            code = orvane::wire::readU32(word);
        }
        const size_t need = orvane::wire::consoleMinimumPayload(code);
        // Exactly need bytes on the heap: any read past them is caught.
        std::unique_ptr<uint8_t[]> payload(new uint8_t[need]());
        const size_t n = size - at < need ? size - at : need;
        if (n)
            std::memcpy(payload.get(), data + at, n);
        at += n;

        const uint32_t seq = state.levelSeq();
        const ConsoleState::Followup followup = state.apply(code, payload.get(), ++now);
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
    }
    return 0;
}
