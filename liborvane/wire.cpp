// SPDX-License-Identifier: LGPL-2.1-or-later
#include "wire.h"

#include <cstring>

namespace orvane {
namespace wire {

// Builds the value byte by byte, lowest first, so p needs no alignment and the result is the same
// on a host of either byte order. Four bytes must be readable: 60 00 00 00 in hex gives 96.
uint32_t readU32(const uint8_t *p)
{
    // Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would be
    // shifted into the sign bit.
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
    // Reached only by a value outside the enumeration. Without a default label, a compiler can
    // warn when a new Status has no text.
    return "unknown error";
}

// The 0 for an unlisted code makes decode's minimum test pass at any length, so new codes get
// through until they are added here.
size_t consoleMinimumPayload(uint32_t code)
{
    switch (code) {
    case ORVANE_MSG_MODULE_COLOURS:
        return ORVANE_MSG_MODULE_COLOURS_SIZE;
    case ORVANE_MSG_SILENCE_CONFIG:
        return ORVANE_MSG_SILENCE_CONFIG_SIZE;
    case ORVANE_MSG_MODULE_ON:
        return ORVANE_MSG_MODULE_ON_SIZE;
    case ORVANE_MSG_MODULE_ALT:
        return ORVANE_MSG_MODULE_ALT_SIZE;
    case ORVANE_MSG_SOURCE_TYPES:
        return ORVANE_MSG_SOURCE_TYPES_SIZE;
    case ORVANE_MSG_NON_STOP:
        return ORVANE_MSG_NON_STOP_SIZE;
    case ORVANE_MSG_MIC_ON:
        return ORVANE_MSG_MIC_ON_SIZE;
    case ORVANE_MSG_ON_AIR:
        return ORVANE_MSG_ON_AIR_SIZE;
    case ORVANE_MSG_SILENCE_ALARM:
        return ORVANE_MSG_SILENCE_ALARM_SIZE;
    case ORVANE_MSG_CRM_MUTE:
        return ORVANE_MSG_CRM_MUTE_SIZE;
    case ORVANE_MSG_VOICETRACK:
        return ORVANE_MSG_VOICETRACK_SIZE;
    case ORVANE_MSG_TEL_RING:
        return ORVANE_MSG_TEL_RING_SIZE;
    case ORVANE_MSG_LEVELS:
        return ORVANE_MSG_LEVELS_SIZE;
    default:
        return 0;
    }
}

size_t commandMinimumPayload(uint32_t code)
{
    switch (code) {
    case ORVANE_CMD_REQUEST:
        return ORVANE_CMD_REQUEST_SIZE;
    case ORVANE_CMD_REMOTE_ON:
        return ORVANE_CMD_REMOTE_ON_SIZE;
    case ORVANE_CMD_REMOTE_NON_STOP:
        return ORVANE_CMD_REMOTE_NON_STOP_SIZE;
    default:
        return 0;
    }
}

// Fills out only on Ok; after any other status it keeps its old contents. The buffer must outlive
// the Message.
Status decode(const uint8_t *data, size_t size, Message *out, size_t (*minimumPayload)(uint32_t))
{
    // Comes first because the reads below need all 16 header bytes, and because size - HeaderSize
    // would wrap round for a smaller size.
    if (!data || size < HeaderSize)
        return Status::TooShort;
    if (readU32(data + MagicOffset) != Magic)
        return Status::BadMagic;
    if (readU16(data + VersionOffset) != Version)
        return Status::BadVersion;
    const uint32_t code = readU32(data + CodeOffset);
    const uint32_t length = readU32(data + LengthOffset);
    // Compared against the size we actually hold, never used to index first.
    if (length != size - HeaderSize)
        return Status::BadLength;
    // A null table skips this test. With the console's table, code 73 fails at 95 bytes and passes
    // at 96 or more.
    if (minimumPayload && length < minimumPayload(code))
        return Status::ShortPayload;
    if (out) {
        out->code = code;
        out->payload = data + HeaderSize;
        out->length = length;
    }
    return Status::Ok;
}

// Returns an empty vector when the payload is too long; any other result holds at least the 16
// header bytes. A null payload is allowed only with length 0.
std::vector<uint8_t> encode(uint32_t code, const void *payload, size_t length)
{
    // This bound also lets the length fit its 32-bit field without loss.
    if (length > MaxPayload)
        return {};
    std::vector<uint8_t> datagram(HeaderSize + length);
    writeU32(datagram.data() + MagicOffset, Magic);
    writeU16(datagram.data() + VersionOffset, Version);
    writeU16(datagram.data() + ReservedOffset, 0);
    writeU32(datagram.data() + CodeOffset, code);
    writeU32(datagram.data() + LengthOffset, uint32_t(length));
    // memcpy must not be given a null pointer, even for zero bytes.
    if (length)
        std::memcpy(datagram.data() + HeaderSize, payload, length);
    return datagram;
}

// The wanted code travels in the payload, while the header carries the command's own: asking for
// 96 gives 20 bytes with header code 1, length 4 and payload 96.
std::vector<uint8_t> encodeRequest(uint32_t code)
{
    uint8_t payload[ORVANE_CMD_REQUEST_SIZE];
    writeU32(payload + ORVANE_REQUEST_CODE_OFFSET, code);
    return encode(ORVANE_CMD_REQUEST, payload, sizeof payload);
}

// The two writes fill all eight payload bytes, so none goes out uninitialised. Negative numbers
// travel as two's complement: -1 becomes four ff bytes.
std::vector<uint8_t> encodeRemoteOn(int32_t module, int32_t action)
{
    uint8_t payload[ORVANE_CMD_REMOTE_ON_SIZE];
    writeU32(payload + ORVANE_REMOTE_ON_MODULE_OFFSET, uint32_t(module));
    writeU32(payload + ORVANE_REMOTE_ON_ACTION_OFFSET, uint32_t(action));
    return encode(ORVANE_CMD_REMOTE_ON, payload, sizeof payload);
}

std::vector<uint8_t> encodeRemoteNonStop(int32_t action)
{
    uint8_t payload[ORVANE_CMD_REMOTE_NON_STOP_SIZE];
    writeU32(payload + ORVANE_REMOTE_NON_STOP_ACTION_OFFSET, uint32_t(action));
    return encode(ORVANE_CMD_REMOTE_NON_STOP, payload, sizeof payload);
}

} // namespace wire
} // namespace orvane
