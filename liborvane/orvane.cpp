// SPDX-License-Identifier: LGPL-2.1-or-later
#include "orvane.h"

#include "address.h"
#include "orvane_version.h"
#include "wire.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

// Keeps a UDP link to one console: requests go out on the caller's thread, while a receiver thread
// hands incoming messages to a registered callback. Opening resolves the host, binds the socket
// and creates the wake descriptor before it starts the thread, which then polls both descriptors.
// A datagram passes the sender check, the decoder and a copy into an aligned buffer before the
// callback sees it. The mutex guards the callback with its context and the set of logged errors.
// Closing wakes the thread and joins it, or leaves the freeing to the thread when called from the
// callback.
struct orvane_link
{
    ~orvane_link()
    {
        // A descriptor of -1 was never opened, so a link whose opening failed halfway closes just
        // what it has.
        if (sock >= 0)
            ::close(sock);
        if (wake >= 0)
            ::close(wake);
    }

    void report(const std::string &error)
    {
        // Tested before the error is remembered: one that occurs while logging is off can still be
        // printed after logging is turned on.
        if (logLevel.load() < 1)
            return;
        std::lock_guard<std::mutex> lock(mutex);
        // Once per distinct error: a flood of bad datagrams must not become a
        // flood of log lines.
        if (logged.insert(error).second)
            std::fprintf(stderr, "liborvane: %s\n", error.c_str());
    }

    void send(const std::vector<uint8_t> &datagram)
    {
        // UDP would send an empty vector as a real datagram of zero length.
        if (datagram.empty())
            return;
        const ssize_t sent =
            ::sendto(sock, datagram.data(), datagram.size(), MSG_NOSIGNAL,
                     reinterpret_cast<const sockaddr *>(&console.address), console.length);
        if (sent < 0)
            report("sending to the console failed: " + std::string(std::strerror(errno)));
    }

    void receiveLoop();
    void deliver(const uint8_t *datagram, size_t size, const sockaddr *from);

    int sock = -1;
    int wake = -1;
    // Set before the receiver thread starts and not changed afterwards, so both sides read it
    // without the mutex.
    orvane::Endpoint console;
    std::thread receiver;
    std::atomic<bool> stopping{false};
    // Needs no atomic: it is written and read on the receiver thread alone.
    bool closedFromCallback = false;
    std::atomic<int> logLevel{0};

    std::mutex mutex;
    orvane_callback_t callback = nullptr;
    void *context = nullptr;
    std::set<std::string> logged;

    std::vector<uint8_t> datagram = std::vector<uint8_t>(65536);
    // The payload is handed out as a pointer that readers may cast to int32
    // or float arrays, so it must not sit at the odd offset it has in the
    // datagram.
    std::vector<std::max_align_t> aligned =
        std::vector<std::max_align_t>(65536 / sizeof(std::max_align_t) + 1);
};

void orvane_link::deliver(const uint8_t *data, size_t size, const sockaddr *from)
{
    if (!orvane::sameHost(from, reinterpret_cast<const sockaddr *>(&console.address))) {
        report("dropped a datagram from an address other than the console's");
        return;
    }
    orvane::wire::Message message;
    const orvane::wire::Status status = orvane::wire::decode(data, size, &message);
    if (status != orvane::wire::Status::Ok) {
        report(std::string("dropped a ") + orvane::wire::statusText(status));
        return;
    }
    orvane_callback_t target;
    void *targetContext;
    {
        // The pair is copied under the lock and called without it, so the callback may itself
        // register another callback, or cause a report, without a deadlock. A call already under
        // way goes on with the pair it copied.
        std::lock_guard<std::mutex> lock(mutex);
        target = callback;
        targetContext = context;
    }
    if (!target)
        return;
    if (message.length)
        std::memcpy(aligned.data(), message.payload, message.length);
    Callback_st record{};
    record.code = message.code;
    // The one buffer serves every message, so the payload holds only until the callback returns.
    record.payload = aligned.data();
    target(&record, targetContext);
}

void orvane_link::receiveLoop()
{
    pollfd fds[2] = {{sock, POLLIN, 0}, {wake, POLLIN, 0}};
    while (!stopping.load()) {
        // Waits without a timeout; a quiet console costs no wakeups, and closing relies on the
        // wake descriptor.
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            report("waiting for datagrams failed: " + std::string(std::strerror(errno)));
            break;
        }
        // Checked before the socket, so that a closing link does not first work through the
        // datagrams still queued.
        if (fds[1].revents || stopping.load())
            break;
        if (!fds[0].revents)
            continue;
        sockaddr_storage from{};
        socklen_t fromLength = sizeof from;
        const ssize_t got =
            ::recvfrom(sock, datagram.data(), datagram.size(), MSG_TRUNC | MSG_DONTWAIT,
                       reinterpret_cast<sockaddr *>(&from), &fromLength);
        if (got < 0) {
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                report("receiving failed: " + std::string(std::strerror(errno)));
            continue;
        }
        if (size_t(got) > datagram.size()) {
            report("dropped an oversized datagram");
            continue;
        }
        // An exception from the callback costs that one message; the loop goes on with the next.
        try {
            deliver(datagram.data(), size_t(got), reinterpret_cast<const sockaddr *>(&from));
        } catch (...) {
            report("the callback threw an exception");
        }
        if (closedFromCallback)
            break;
    }
}

extern "C" {

// Returns a link that the caller must end with orvane_close, or null with errno set.
orvane_link *orvane_open(const char *host, uint16_t recv_port, uint16_t send_port)
{
    std::unique_ptr<orvane_link> link;
    // The cause of a failure, kept apart from errno: closing what was opened
    // may change errno before the caller reads it.
    auto fail = [&link](int error) -> orvane_link * {
        link.reset();
        errno = error;
        return nullptr;
    };
    try {
        link = std::make_unique<orvane_link>();
        if (!orvane::resolve(host, send_port, &link->console))
            return fail(errno);
        const int family = link->console.family();
        link->sock = ::socket(family, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
        if (link->sock < 0)
            return fail(errno);
        if (family == AF_INET6) {
            // An IPv6 console is reached over IPv6 only; the port stays free
            // for an IPv4 user.
            const int on = 1;
            ::setsockopt(link->sock, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
        }
        const orvane::Endpoint local = orvane::wildcard(family, recv_port);
        if (::bind(link->sock, reinterpret_cast<const sockaddr *>(&local.address), local.length) <
            0)
            return fail(errno);
        link->wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (link->wake < 0)
            return fail(errno);
        // The thread gets a plain pointer while the unique_ptr keeps the link, so it is still
        // freed if the thread cannot be started.
        orvane_link *raw = link.get();
        link->receiver = std::thread([raw] {
            try {
                raw->receiveLoop();
            } catch (...) {
                // Out of memory while logging: the thread ends, the process
                // does not.
            }
            // Nothing may touch the link after this; the loop has ended and the closing call has
            // long returned.
            if (raw->closedFromCallback)
                delete raw;
        });
        return link.release();
    } catch (const std::system_error &) {
        // The only one here: no thread could be started, as pthread_create's
        // EAGAIN.
        return fail(EAGAIN);
    } catch (...) {
        return fail(ENOMEM);
    }
}

void orvane_logging(orvane_link *link, int level)
{
    if (link)
        link->logLevel.store(level);
}

// A null callback stops delivery: messages are still received and decoded, then dropped.
void orvane_register_callback(orvane_link *link, orvane_callback_t callback, void *context)
{
    if (!link)
        return;
    // No exception may cross into a C caller, hence the catch-all here and in the functions below.
    try {
        std::lock_guard<std::mutex> lock(link->mutex);
        link->callback = callback;
        link->context = context;
    } catch (...) {
    }
}

void orvane_request(orvane_link *link, uint32_t code)
{
    if (!link)
        return;
    try {
        link->send(orvane::wire::encodeRequest(code));
    } catch (...) {
    }
}

void orvane_remote_on(orvane_link *link, int module, int action)
{
    if (!link)
        return;
    try {
        link->send(orvane::wire::encodeRemoteOn(module, action));
    } catch (...) {
    }
}

void orvane_remote_non_stop(orvane_link *link, int action)
{
    if (!link)
        return;
    try {
        link->send(orvane::wire::encodeRemoteNonStop(action));
    } catch (...) {
    }
}

// Returns a string literal, which the caller must not free; the argument is ignored.
const char *orvane_library_version(int)
{
    return "liborvane " ORVANE_VERSION " (Talvix console link)";
}

void orvane_close(orvane_link *link)
{
    if (!link)
        return;
    try {
        // Set before the wake-up is written, so the thread finds it set when poll returns.
        link->stopping.store(true);
        const uint64_t one = 1;
        ssize_t ignored = ::write(link->wake, &one, sizeof one);
        (void)ignored;
        if (link->receiver.joinable()) {
            if (link->receiver.get_id() == std::this_thread::get_id()) {
                // Closed from inside the callback: the thread cannot join
                // itself, so it frees the link once the callback returns.
                link->closedFromCallback = true;
                // Destroying a std::thread that is still joinable ends the process, so it is
                // detached before the thread deletes the link that contains it.
                link->receiver.detach();
                return;
            }
            // Once joined, the thread can no longer run the callback or use the link, so the
            // caller may free its context after this function returns.
            link->receiver.join();
        }
        delete link;
    } catch (...) {
    }
}

} // extern "C"
