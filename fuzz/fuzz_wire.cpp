// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary datagrams through the decoder, with both sides' payload tables.
#include "wire.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Keeps the optimiser from dropping the reads of the decoded message.
volatile uint32_t sink;

void check(const uint8_t *data, size_t size, size_t (*minimumPayload)(uint32_t))
{
    orvane::wire::Message message;
    if (orvane::wire::decode(data, size, &message, minimumPayload) != orvane::wire::Status::Ok)
        return;
    // What a reader may touch: every byte of the payload, and as words the
    // bytes that the code guarantees.
    if (message.payload < data || message.payload + message.length != data + size)
        __builtin_trap();
    if (minimumPayload && message.length < minimumPayload(message.code))
        __builtin_trap();
    uint32_t sum = message.code;
    for (size_t i = 0; i < message.length; ++i)
        sum += message.payload[i];
    const size_t words = minimumPayload ? minimumPayload(message.code) / 4 : 0;
    for (size_t i = 0; i < words; ++i)
        sum ^= orvane::wire::readU32(message.payload + 4 * i);
    sink = sum;

    // What was accepted encodes back to the same bytes, but for the
    // reserved field, which is not checked.
    const std::vector<uint8_t> again =
        orvane::wire::encode(message.code, message.payload, message.length);
    using orvane::wire::CodeOffset;
    using orvane::wire::ReservedOffset;
    if (again.size() != size || std::memcmp(again.data(), data, ReservedOffset) != 0 ||
        std::memcmp(again.data() + CodeOffset, data + CodeOffset, size - CodeOffset) != 0)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A copy of exactly the received size, so that any read past the
    // datagram is caught.
    std::vector<uint8_t> datagram(data, data + size);
    const uint8_t *bytes = size ? datagram.data() : nullptr;
    check(bytes, size, orvane::wire::consoleMinimumPayload);
    check(bytes, size, orvane::wire::commandMinimumPayload);
    check(bytes, size, nullptr);
    return 0;
}
