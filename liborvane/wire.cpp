// SPDX-License-Identifier: LGPL-2.1-or-later
#include "wire.h"

#include <cstring>

namespace orvane {
namespace wire {

uint32_t readU32(const uint8_t *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

static uint16_t readU16(const uint8_t *p)
{
    return uint16_t(p[0] | p[1] << 8);
}

void writeU32(uint8_t *p, uint32_t value)
{
    p[0] = uint8_t(value);
    p[1] = uint8_t(value >> 8);
    p[2] = uint8_t(value >> 16);
    p[3] = uint8_t(value >> 24);
}

void writeU16(uint8_t *p, uint16_t value)
{
    p[0] = uint8_t(value);
    p[1] = uint8_t(value >> 8);
}

const char *statusText(Status status)
{
    switch (status) {
    case Status::Ok:
        return "ok";
    case Status::TooShort:
        return "datagram shorter than the header";
    case Status::BadMagic:
        return "datagram without the protocol's magic";
    case Status::BadVersion:
        return "datagram of another protocol version";
    case Status::BadLength:
        return "datagram whose length field does not match its size";
    case Status::ShortPayload:
        return "message shorter than its code needs";
    }
    return "unknown error";
}

size_t consoleMinimumPayload(uint32_t code)
{
    switch (code) {
    case 73:
        return 96;
    case 75:
        return 16;
    case 96:
    case 98:
    case 111:
        return 32;
    case 100:
    case 128:
        return 24;
    case 104:
        return 8;
    case 101:
    case 102:
    case 105:
    case 107:
    case 112:
        return 4;
    default:
        return 0;
    }
}

size_t commandMinimumPayload(uint32_t code)
{
    switch (code) {
    case CommandRequest:
    case CommandRemoteNonStop:
        return 4;
    case CommandRemoteOn:
        return 8;
    default:
        return 0;
    }
}

Status decode(const uint8_t *data, size_t size, Message *out, size_t (*minimumPayload)(uint32_t))
{
    if (!data || size < HeaderSize)
        return Status::TooShort;
    if (readU32(data) != Magic)
        return Status::BadMagic;
    if (readU16(data + 4) != Version)
        return Status::BadVersion;
    const uint32_t code = readU32(data + 8);
    const uint32_t length = readU32(data + 12);
    // Compared against the size we actually hold, never used to index first.
    if (length != size - HeaderSize)
        return Status::BadLength;
    if (minimumPayload && length < minimumPayload(code))
        return Status::ShortPayload;
    if (out) {
        out->code = code;
        out->payload = data + HeaderSize;
        out->length = length;
    }
    return Status::Ok;
}

std::vector<uint8_t> encode(uint32_t code, const void *payload, size_t length)
{
    if (length > MaxPayload)
        return {};
    std::vector<uint8_t> datagram(HeaderSize + length);
    writeU32(datagram.data(), Magic);
    writeU16(datagram.data() + 4, Version);
    writeU16(datagram.data() + 6, 0);
    writeU32(datagram.data() + 8, code);
    writeU32(datagram.data() + 12, uint32_t(length));
    if (length)
        std::memcpy(datagram.data() + HeaderSize, payload, length);
    return datagram;
}

std::vector<uint8_t> encodeRequest(uint32_t code)
{
    uint8_t payload[4];
    writeU32(payload, code);
    return encode(CommandRequest, payload, sizeof payload);
}

std::vector<uint8_t> encodeRemoteOn(int32_t module, int32_t action)
{
    uint8_t payload[8];
    writeU32(payload, uint32_t(module));
    writeU32(payload + 4, uint32_t(action));
    return encode(CommandRemoteOn, payload, sizeof payload);
}

std::vector<uint8_t> encodeRemoteNonStop(int32_t action)
{
    uint8_t payload[4];
    writeU32(payload, uint32_t(action));
    return encode(CommandRemoteNonStop, payload, sizeof payload);
}

} // namespace wire
} // namespace orvane
