// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The console messages' fuzz input: a sequence of records. Each starts with a
// selector byte: below 0xf0 it picks one of the console's message codes,
// otherwise the next four bytes are the code. The code's payload follows;
// missing bytes read as zero.

#include "wire.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>

// Calls take(code, payload) for each record, with a payload of exactly the
// size the library guarantees for its code, on the heap, so that any read
// past it is caught.
template <typename Take> void forEachRecord(const uint8_t *data, size_t size, Take take)
{
    size_t at = 0;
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
        std::unique_ptr<uint8_t[]> payload(new uint8_t[need]());
        const size_t n = size - at < need ? size - at : need;
        if (n)
            std::memcpy(payload.get(), data + at, n);
        at += n;
        take(code, static_cast<const void *>(payload.get()));
    }
}
