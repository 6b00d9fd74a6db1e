// SPDX-License-Identifier: GPL-3.0-or-later
#include "orvanefake.h"

#include <iterator>

#include <algorithm>
#include <cerrno>
#include <map>
#include <mutex>
#include <thread>

namespace {

// Stands in for the library with one process-wide state: each C function appends to a shared call
// log, and the control functions read that log or change what the C functions do. An open adds a
// link, registering stores the callback in it, a delivery fetches and runs that callback, and a
// close marks the link closed. Two locks guard this. Where both are held, the delivery lock is
// taken before the state mutex, and the mutex is released before a callback or close hook runs.
struct LinkState
{
    bool open = true;
    orvane_callback_t callback = nullptr;
    void *context = nullptr;
};

const char *const defaultVersion = "Orvane test double 0.0.0";

struct Fake
{
    std::mutex mutex;
    std::vector<OrvaneFake::Call> calls;
    std::map<orvane_link *, LinkState> links;
    orvane_link *lastHandle = nullptr;
    // Not restarted by reset(), so a handle kept from an earlier test does not match a link opened
    // later.
    uintptr_t nextHandle = 0x1000;
    bool openFails = false;
    int openError = EADDRINUSE;
    bool versionIsNull = false;
    std::string version = defaultVersion;
    std::function<void(orvane_link *)> closeHook;

    // Held for the whole of a callback and taken by close, so that close
    // returns only once no callback is running, as the real library's join
    // guarantees. Recursive because a callback delivered on the GUI thread may
    // run slots directly that call back into the library.
    std::recursive_mutex delivery;
};

Fake &fake()
{
    static Fake instance;
    return instance;
}

// Takes the mutex itself, and that mutex is not recursive: a function that already holds it must
// push to calls directly or it would deadlock.
void record(OrvaneFake::Call call)
{
    Fake &f = fake();
    std::lock_guard<std::mutex> lock(f.mutex);
    f.calls.push_back(std::move(call));
}

OrvaneFake::Call makeCall(OrvaneFake::Function function, orvane_link *link)
{
    OrvaneFake::Call call;
    call.function = function;
    call.link = link;
    return call;
}

} // namespace

namespace OrvaneFake {

void reset()
{
    Fake &f = fake();
    // Waits for a callback running on another thread, so the links are not cleared in the middle
    // of a delivery.
    std::lock_guard<std::recursive_mutex> deliveryLock(f.delivery);
    std::lock_guard<std::mutex> lock(f.mutex);
    f.calls.clear();
    f.links.clear();
    f.lastHandle = nullptr;
    f.openFails = false;
    f.openError = EADDRINUSE;
    f.versionIsNull = false;
    f.version = defaultVersion;
    f.closeHook = nullptr;
}

void setOpenFails(bool fails, int error)
{
    Fake &f = fake();
    std::lock_guard<std::mutex> lock(f.mutex);
    f.openFails = fails;
    f.openError = error;
}

void setLibraryVersion(const char *text)
{
    Fake &f = fake();
    std::lock_guard<std::mutex> lock(f.mutex);
    // Null is kept as a flag because a std::string cannot hold it; this keeps a null version
    // distinct from an empty one.
    f.versionIsNull = text == nullptr;
    f.version = text ? text : "";
}

void setCloseHook(std::function<void(orvane_link *)> hook)
{
    Fake &f = fake();
    std::lock_guard<std::mutex> lock(f.mutex);
    f.closeHook = std::move(hook);
}

std::vector<Call> calls()
{
    Fake &f = fake();
    std::lock_guard<std::mutex> lock(f.mutex);
    // Returns a copy made under the lock, so the caller can walk it while other threads go on
    // recording.
    return f.calls;
}

void clearCalls()
{
    Fake &f = fake();
    std::lock_guard<std::mutex> lock(f.mutex);
    f.calls.clear();
}

int count(Function function)
{
    Fake &f = fake();
    std::lock_guard<std::mutex> lock(f.mutex);
    return int(std::count_if(f.calls.begin(), f.calls.end(),
                             [function](const Call &c) { return c.function == function; }));
}

std::vector<Call> callsOf(Function function)
{
    Fake &f = fake();
    std::lock_guard<std::mutex> lock(f.mutex);
    std::vector<Call> found;
    std::copy_if(f.calls.begin(), f.calls.end(), std::back_inserter(found),
                 [function](const Call &c) { return c.function == function; });
    return found;
}

std::vector<uint32_t> requestCodes()
{
    Fake &f = fake();
    std::lock_guard<std::mutex> lock(f.mutex);
    std::vector<uint32_t> codes;
    for (const Call &c : f.calls) {
        if (c.function == Function::Request)
            codes.push_back(uint32_t(c.value));
    }
    return codes;
}

orvane_link *lastHandle()
{
    Fake &f = fake();
    std::lock_guard<std::mutex> lock(f.mutex);
    return f.lastHandle;
}

bool isOpen(orvane_link *link)
{
    Fake &f = fake();
    std::lock_guard<std::mutex> lock(f.mutex);
    auto it = f.links.find(link);
    // A closed link stays in the map with open false, so closed, unknown and null handles all give
    // false here.
    return it != f.links.end() && it->second.open;
}

bool deliverTo(orvane_link *link, uint32_t code, const std::vector<uint8_t> &payload)
{
    Fake &f = fake();
    // Held until the callback has returned; this is what makes a close on another thread wait.
    std::lock_guard<std::recursive_mutex> deliveryLock(f.delivery);
    orvane_callback_t callback = nullptr;
    void *context = nullptr;
    {
        // This scope ends before the callback runs. A callback may call orvane_request, for one,
        // which takes the same mutex and would deadlock if it were still held.
        std::lock_guard<std::mutex> lock(f.mutex);
        auto it = f.links.find(link);
        if (it == f.links.end() || !it->second.open || !it->second.callback)
            return false;
        callback = it->second.callback;
        context = it->second.context;
    }
    // The buffer lives only for this call, so a callback must copy what it wants to keep. A
    // payload of 4 bytes is followed by 252 zeros; one of 300 bytes gets no padding.
    std::vector<uint8_t> buffer(std::max<size_t>(payload.size(), 256), 0);
    std::copy(payload.begin(), payload.end(), buffer.begin());
    Callback_st record{};
    record.code = code;
    record.payload = buffer.data();
    callback(&record, context);
    return true;
}

bool deliver(uint32_t code, const std::vector<uint8_t> &payload)
{
    // Only the last handle is tried: once that link is closed the result is false, even if an
    // older link is still open.
    return deliverTo(lastHandle(), code, payload);
}

bool deliverFromThread(uint32_t code, const std::vector<uint8_t> &payload)
{
    bool delivered = false;
    std::thread thread([&] { delivered = deliver(code, payload); });
    thread.join();
    return delivered;
}

} // namespace OrvaneFake

using OrvaneFake::Function;

extern "C" {

orvane_link *orvane_open(const char *host, uint16_t recv_port, uint16_t send_port)
{
    Fake &f = fake();
    std::lock_guard<std::mutex> lock(f.mutex);
    orvane_link *link = nullptr;
    // A failed open leaves lastHandle as it was, so deliver() goes on addressing the link opened
    // before it.
    if (!f.openFails) {
        // Never dereferenced: a distinct, recognisable value per open.
        link = reinterpret_cast<orvane_link *>(f.nextHandle);
        f.nextHandle += 0x10;
        f.links[link] = LinkState{};
        f.lastHandle = link;
    }
    OrvaneFake::Call call = makeCall(Function::Open, link);
    call.host = host ? host : "";
    call.recvPort = recv_port;
    call.sendPort = send_port;
    f.calls.push_back(call);
    // Set after the call is recorded, since the allocations made there could overwrite errno.
    if (!link)
        errno = f.openError;
    return link;
}

void orvane_logging(orvane_link *link, int level)
{
    OrvaneFake::Call call = makeCall(Function::Logging, link);
    call.value = level;
    record(call);
}

void orvane_register_callback(orvane_link *link, orvane_callback_t callback, void *context)
{
    Fake &f = fake();
    std::lock_guard<std::mutex> lock(f.mutex);
    OrvaneFake::Call call = makeCall(Function::RegisterCallback, link);
    call.callback = callback;
    call.context = context;
    f.calls.push_back(call);
    auto it = f.links.find(link);
    // The call is logged for any handle, but the callback is stored only on an open link.
    // Registering again replaces the earlier one, and a null callback stops deliveries.
    if (it != f.links.end() && it->second.open) {
        it->second.callback = callback;
        it->second.context = context;
    }
}

void orvane_request(orvane_link *link, uint32_t code)
{
    OrvaneFake::Call call = makeCall(Function::Request, link);
    call.value = code;
    record(call);
}

void orvane_remote_on(orvane_link *link, int module, int action)
{
    OrvaneFake::Call call = makeCall(Function::RemoteOn, link);
    call.value = module;
    call.action = action;
    record(call);
}

void orvane_remote_non_stop(orvane_link *link, int action)
{
    OrvaneFake::Call call = makeCall(Function::RemoteNonStop, link);
    call.value = action;
    record(call);
}

const char *orvane_library_version(int reserved)
{
    Fake &f = fake();
    std::lock_guard<std::mutex> lock(f.mutex);
    OrvaneFake::Call call = makeCall(Function::LibraryVersion, nullptr);
    call.value = reserved;
    f.calls.push_back(call);
    // The pointer leads into the stored string, so it holds only until setLibraryVersion() or
    // reset() changes that string.
    return f.versionIsNull ? nullptr : f.version.c_str();
}

void orvane_close(orvane_link *link)
{
    Fake &f = fake();
    std::function<void(orvane_link *)> hook;
    {
        // The close is logged before the wait below, so a test can count it while a callback is
        // still running. The hook is copied out and called without the mutex, which lets it use
        // the other functions here, even deliver to the link that is about to close.
        std::lock_guard<std::mutex> lock(f.mutex);
        f.calls.push_back(makeCall(Function::Close, link));
        if (link)
            hook = f.closeHook;
    }
    if (hook)
        hook(link);
    // Blocks while another thread is inside a callback. A close made from within a callback
    // passes, because its thread already owns this recursive lock.
    std::lock_guard<std::recursive_mutex> deliveryLock(f.delivery);
    std::lock_guard<std::mutex> lock(f.mutex);
    auto it = f.links.find(link);
    if (it != f.links.end())
        it->second.open = false;
}

} // extern "C"
