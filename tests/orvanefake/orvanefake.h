// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Control side of the library's test double. The C functions of orvane.h are
// implemented in orvanefake.cpp; this header lets a test see what the
// application called and deliver console messages to its callback.

#include "orvane.h"
#include "orvane_protocol.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace OrvaneFake {

enum class Function
{
    Open,
    Logging,
    RegisterCallback,
    Request,
    RemoteOn,
    RemoteNonStop,
    LibraryVersion,
    Close,
};

// One call of the C interface with its arguments. Fields that the function
// does not take stay at their defaults.
struct Call
{
    Function function = Function::Open;
    // The handle passed in, or for Open the handle returned (null on failure).
    orvane_link *link = nullptr;
    std::string host;
    uint16_t recvPort = 0;
    uint16_t sendPort = 0;
    // Logging: level. Request: code. RemoteOn: module. RemoteNonStop and
    // LibraryVersion: their single int argument.
    int64_t value = 0;
    // RemoteOn: action.
    int action = 0;
    orvane_callback_t callback = nullptr;
    void *context = nullptr;
};

// Forgets every call and every link, makes opens succeed again, restores the
// version text and removes the close hook.
void reset();

// While set, orvane_open returns null with errno set to error (the call is
// still recorded).
void setOpenFails(bool fails, int error = EADDRINUSE);

// The text orvane_library_version returns; null makes it return null.
void setLibraryVersion(const char *text);

// Runs at the start of every orvane_close with a non-null handle, on the
// closing thread, before the link is marked closed.
void setCloseHook(std::function<void(orvane_link *)> hook);

std::vector<Call> calls();
void clearCalls();
int count(Function function);
// The calls of one function, in order.
std::vector<Call> callsOf(Function function);
// The codes of every orvane_request call, in order.
std::vector<uint32_t> requestCodes();

// The handle of the newest successful open, or null.
orvane_link *lastHandle();
bool isOpen(orvane_link *link);

// Delivers one message to the callback registered on the newest open link
// (deliverTo: on that link), on the calling thread. The payload is copied into
// a zero-filled buffer of at least 256 bytes, so a short payload reads as
// zeros rather than out of bounds. Returns false, and delivers nothing, when
// the link is closed or has no callback. A close waits for a delivery in
// progress, so after orvane_close returns no callback runs.
bool deliver(uint32_t code, const std::vector<uint8_t> &payload = {});
bool deliverTo(orvane_link *link, uint32_t code, const std::vector<uint8_t> &payload = {});
// The same from a thread of its own, which is joined before returning.
bool deliverFromThread(uint32_t code, const std::vector<uint8_t> &payload = {});

// Builds little-endian payloads: Payload().i32(1).f32(-10.0f).bytes().
class Payload
{
public:
    Payload &i8(int8_t v) { return raw(&v, sizeof v); }
    Payload &i32(int32_t v) { return raw(&v, sizeof v); }
    Payload &f32(float v) { return raw(&v, sizeof v); }
    Payload &raw(const void *data, size_t size)
    {
        const auto *p = static_cast<const uint8_t *>(data);
        m_bytes.insert(m_bytes.end(), p, p + size);
        return *this;
    }
    Payload &zeros(size_t count)
    {
        m_bytes.resize(m_bytes.size() + count, 0);
        return *this;
    }
    const std::vector<uint8_t> &bytes() const { return m_bytes; }
    operator const std::vector<uint8_t> &() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

} // namespace OrvaneFake
