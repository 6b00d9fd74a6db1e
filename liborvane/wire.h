/* SPDX-License-Identifier: LGPL-2.1-or-later */
// The datagram format shared by the library and the console simulator. Pure
// functions over byte buffers: no sockets, no allocation on the decode path.
#pragma once

#include "orvane_protocol.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvane {
namespace wire {

// "ORVL" in the byte order on the wire.
constexpr uint32_t Magic = 0x4c56524fu;
constexpr uint16_t Version = 1;
constexpr size_t HeaderSize = 16;
// Where the header's fields sit.
constexpr size_t MagicOffset = 0;
constexpr size_t VersionOffset = 4;
constexpr size_t ReservedOffset = 6;
constexpr size_t CodeOffset = 8;
constexpr size_t LengthOffset = 12;
// Largest UDP payload over IPv4; nothing longer can be a valid datagram.
constexpr size_t MaxDatagram = 65507;
constexpr size_t MaxPayload = MaxDatagram - HeaderSize;

// Every message the console sends, in the order of their codes.
constexpr uint32_t ConsoleMessages[] = {
    ORVANE_MSG_MODULE_COLOURS, ORVANE_MSG_SILENCE_CONFIG, ORVANE_MSG_MODULE_ON,
    ORVANE_MSG_MODULE_ALT,     ORVANE_MSG_SOURCE_TYPES,   ORVANE_MSG_NON_STOP,
    ORVANE_MSG_MIC_ON,         ORVANE_MSG_ON_AIR,         ORVANE_MSG_SILENCE_ALARM,
    ORVANE_MSG_CRM_MUTE,       ORVANE_MSG_VOICETRACK,     ORVANE_MSG_TEL_RING,
    ORVANE_MSG_LEVELS};

enum class Status
{
    Ok,
    TooShort, // not even a whole header
    BadMagic,
    BadVersion,
    BadLength,    // the length field disagrees with the datagram's size
    ShortPayload, // a known code whose payload lacks bytes its readers need
};

const char *statusText(Status status);

struct Message
{
    uint32_t code = 0;
    const uint8_t *payload = nullptr; // points into the decoded buffer
    size_t length = 0;
};

// Bytes that a console message of this code must carry at least; 0 for codes
// the application does not read (those pass with any payload).
size_t consoleMinimumPayload(uint32_t code);
// The same for the three commands; 0 for any other code.
size_t commandMinimumPayload(uint32_t code);

// Checks the header and the length field. The payload's minimum is checked
// through minimumPayload so that each side applies its own table.
Status decode(const uint8_t *data, size_t size, Message *out,
              size_t (*minimumPayload)(uint32_t) = consoleMinimumPayload);

std::vector<uint8_t> encode(uint32_t code, const void *payload, size_t length);
std::vector<uint8_t> encodeRequest(uint32_t code);
std::vector<uint8_t> encodeRemoteOn(int32_t module, int32_t action);
std::vector<uint8_t> encodeRemoteNonStop(int32_t action);

uint32_t readU32(const uint8_t *p);
void writeU32(uint8_t *p, uint32_t value);
void writeU16(uint8_t *p, uint16_t value);

} // namespace wire
} // namespace orvane
