// SPDX-License-Identifier: GPL-3.0-or-later
// The library against the simulated console over real loopback UDP.
#include "orvane.h"

#include "commands.h"
#include "simulatedconsole.h"
#include "simulator.h"
#include "wire.h"

#include <QtTest>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// One message as Inbox copied it. The payload holds just the minimum its code requires, so extra
// bytes a sender appended are not kept.
struct Received
{
    uint32_t code;
    std::vector<uint8_t> payload;
};

// What the callback saw, filled on the library's thread.
class Inbox
{
public:
    // Static so that it fits the library's plain function pointer; the context given at
    // registration leads back to the Inbox. The bytes are copied before returning, so no test
    // holds a pointer into the library's memory.
    static void callback(Callback_st *record, void *context)
    {
        auto *inbox = static_cast<Inbox *>(context);
        // The size comes from the code, not from the record, so this relies on the library
        // dropping payloads shorter than that: a levels message has 24 bytes read here whatever
        // was sent.
        const size_t needed = orvane::wire::consoleMinimumPayload(record->code);
        const auto *p = static_cast<const uint8_t *>(record->payload);
        std::lock_guard<std::mutex> lock(inbox->m_mutex);
        // A callback may cast the payload straight to an array of numbers, which needs an aligned
        // address. Misaligned ones are only counted here, as the test macros belong on the test's
        // thread.
        if (reinterpret_cast<uintptr_t>(p) % alignof(double) != 0)
            ++inbox->misaligned;
        inbox->m_items.push_back({record->code, std::vector<uint8_t>(p, p + needed)});
    }

    // Polled by QTRY_COMPARE on the test's thread while the library's thread appends, hence the
    // lock.
    int count(uint32_t code) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        int n = 0;
        for (const Received &r : m_items)
            n += r.code == code;
        return n;
    }

    // Searches from the back, so the newest message with this code wins. With none received the
    // result is empty, which int32At() and floatAt() read as 0.
    std::vector<uint8_t> last(uint32_t code) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_items.rbegin(); it != m_items.rend(); ++it)
            if (it->code == code)
                return it->payload;
        return {};
    }

    int misaligned = 0;

private:
    mutable std::mutex m_mutex;
    std::vector<Received> m_items;
};

// The index counts four-byte values, so index 3 needs 16 bytes. A payload too short gives 0, so a
// check that expects 0 should first wait for the message to arrive.
int32_t int32At(const std::vector<uint8_t> &payload, size_t index)
{
    int32_t v = 0;
    if (payload.size() >= 4 * (index + 1))
        std::memcpy(&v, payload.data() + 4 * index, 4);
    return v;
}

// Copies the bytes as int32At() does, because the vector holds plain bytes and not floats; 0 again
// stands for a missing value.
float floatAt(const std::vector<uint8_t> &payload, size_t index)
{
    float v = 0;
    if (payload.size() >= 4 * (index + 1))
        std::memcpy(&v, payload.data() + 4 * index, 4);
    return v;
}

// Tries a bind as well as a socket: the kernel may offer the IPv6 family while ::1 is not
// configured, and the IPv6 rows need the address itself.
bool hasIpv6Loopback()
{
    const int s = ::socket(AF_INET6, SOCK_DGRAM, 0);
    if (s < 0)
        return false;
    sockaddr_in6 a{};
    a.sin6_family = AF_INET6;
    a.sin6_addr = in6addr_loopback;
    const bool ok = ::bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
}

// A UDP socket on a loopback address, standing in for the console or for
// someone else on the network.
class Peer
{
public:
    // Port 0 lets the kernel choose, and port() then tells which. A failed bind is kept for
    // bound() instead of failing the test, so that callers can skip, or poll until a port is free.
    explicit Peer(const char *address = "127.0.0.1", uint16_t port = 0)
    {
        m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        inet_pton(AF_INET, address, &a.sin_addr);
        m_bound = ::bind(m_fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
    }
    ~Peer() { ::close(m_fd); }

    bool bound() const { return m_bound; }

    uint16_t port() const
    {
        sockaddr_in a{};
        socklen_t length = sizeof a;
        ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&a), &length);
        return ntohs(a.sin_port);
    }

    bool sendTo(uint16_t port, const std::vector<uint8_t> &bytes) const
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return ::sendto(m_fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr *>(&a),
                        sizeof a) == ssize_t(bytes.size());
    }

private:
    int m_fd = -1;
    bool m_bound = false;
};

// Binds to port 0, reads the number the kernel picked and closes the socket again. Nothing
// reserves the port after that, so open it soon. The family matters because a port can be free in
// one and taken in the other.
uint16_t freePort(int family = AF_INET)
{
    const int s = ::socket(family, SOCK_DGRAM, 0);
    sockaddr_storage a{};
    socklen_t length;
    if (family == AF_INET6) {
        auto &v6 = reinterpret_cast<sockaddr_in6 &>(a);
        v6.sin6_family = AF_INET6;
        v6.sin6_addr = in6addr_loopback;
        length = sizeof v6;
    } else {
        auto &v4 = reinterpret_cast<sockaddr_in &>(a);
        v4.sin_family = AF_INET;
        v4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        length = sizeof v4;
    }
    ::bind(s, reinterpret_cast<sockaddr *>(&a), length);
    ::getsockname(s, reinterpret_cast<sockaddr *>(&a), &length);
    ::close(s);
    return family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6 &>(a).sin6_port)
                              : ntohs(reinterpret_cast<sockaddr_in &>(a).sin_port);
}

// Closes the link on every way out of a test, including the early return of a failed QVERIFY or
// QCOMPARE. Declare it after the Inbox it reports to: it is then destroyed first, and the callback
// stops before its target goes away.
struct Link
{
    explicit Link(orvane_link *h) : handle(h) {}
    ~Link() { orvane_close(handle); }
    orvane_link *handle;
};

// Good for comparing two counts, not as an exact number: "." and ".." are included, and for
// /proc/self/fd so is the descriptor opendir() itself holds. A directory that cannot be opened
// gives 0.
int entries(const char *directory)
{
    int n = 0;
    if (DIR *d = ::opendir(directory)) {
        while (::readdir(d))
            ++n;
        ::closedir(d);
    }
    return n;
}

// Builds a datagram with a single four-byte value. For a code that needs more, such as levels with
// 24 bytes, this makes a message with a correct header and too short a payload.
std::vector<uint8_t> message(uint32_t code, int32_t value)
{
    return orvane::wire::encode(code, &value, sizeof value);
}

} // namespace

// Runs the C interface of the library against a peer on loopback and watches what its callback
// delivers. Where a full console is needed, SimulatedConsole answers and reports changes; where
// exact bytes or a foreign sender matter, a Peer sends hand-made datagrams. The callback runs on
// the library's thread and fills an Inbox or a few atomics, which the test polls with QTRY macros.
// To show that something did not arrive, tests send a later message that must arrive, wait for it,
// and then check the counts.
class tst_Link : public QObject
{
    Q_OBJECT

private slots:
    void requestIsAnswered_data();
    void requestIsAnswered();
    void remoteCommandsSwitchTheConsole();
    void badDatagramsNeverReachTheCallback_data();
    void badDatagramsNeverReachTheCallback();
    void eachLinkErrorIsLoggedOnce();
    void openFailsAndLeavesNothingOpen_data();
    void openFailsAndLeavesNothingOpen();
    void noCallbackAfterClose();
    void closeFromInsideTheCallback();
    void callbackReplacedFromInsideTheCallback();
    void nullHandleIsHarmless();
    void otherAddressForms_data();
    void otherAddressForms();
};

void tst_Link::requestIsAnswered_data()
{
    QTest::addColumn<uint32_t>("code");
    // Levels are left out: the console sends them unasked, so counting one more after a request
    // would prove nothing.
    for (uint32_t code : {73u, 75u, 96u, 98u, 100u, 101u, 102u, 104u, 105u, 107u, 111u, 112u})
        QTest::addRow("%u", code) << code;
}

void tst_Link::requestIsAnswered()
{
    QFETCH(uint32_t, code);
    const uint16_t port = freePort();
    // The console sends to port, where the link receives, and listens on a port of its own. That
    // one is asked for after start(), so the console must be up before the link is opened.
    SimulatedConsole console("127.0.0.1", 0, port, 25, 7);
    QVERIFY(console.start());
    Inbox inbox;
    Link link(orvane_open("127.0.0.1", port, console.sim().listenPort()));
    QVERIFY(link.handle);
    orvane_register_callback(link.handle, &Inbox::callback, &inbox);

    // A state the defaults do not have, so that an answer from a stale or
    // default state would show.
    ConsoleSim::Command c;
    QCOMPARE(ConsoleSim::parseCommand("module 5 colour 7 8 9", &c, nullptr),
             ConsoleSim::ParseResult::Ok);
    console.sim().post(c);
    QCOMPARE(ConsoleSim::parseCommand("silence -60 1 0", &c, nullptr), ConsoleSim::ParseResult::Ok);
    console.sim().post(c);
    QCOMPARE(ConsoleSim::parseCommand("signal onair2 1", &c, nullptr), ConsoleSim::ParseResult::Ok);
    console.sim().post(c);
    // Each change goes out as the console sends it, the on-air change last.
    QTRY_COMPARE(inbox.count(ORVANE_MSG_ON_AIR), 1);

    // The code under test may be one of the changes just reported and so already have a count of
    // 1. The answer is then the second message, not the first.
    const int before = inbox.count(code);
    orvane_request(link.handle, code);
    QTRY_COMPARE(inbox.count(code), before + 1);
    // Compares all bytes with the console's present state, so the changed values have to be in the
    // answer.
    QCOMPARE(inbox.last(code), console.sim().state().payload(code));
    QCOMPARE(inbox.misaligned, 0);
}

void tst_Link::remoteCommandsSwitchTheConsole()
{
    const uint16_t port = freePort();
    SimulatedConsole console("127.0.0.1", 0, port, 25, 7);
    QVERIFY(console.start());
    Inbox inbox;
    Link link(orvane_open("127.0.0.1", port, console.sim().listenPort()));
    QVERIFY(link.handle);
    orvane_register_callback(link.handle, &Inbox::callback, &inbox);

    // The steps below rest on module 3 starting switched on: 2 as the last argument toggles, so it
    // goes from 1 to 0 and then back to 1.
    QCOMPARE(console.sim().state().moduleOn[3], 1);
    orvane_remote_on(link.handle, 3, 2);
    // Wait for the count before looking at the payload or the console's state; the command travels
    // over UDP and has no effect yet when the call returns.
    QTRY_COMPARE(inbox.count(ORVANE_MSG_MODULE_ON), 1);
    QCOMPARE(int32At(inbox.last(ORVANE_MSG_MODULE_ON), 3), 0);
    QCOMPARE(console.sim().state().moduleOn[3], 0);
    QTRY_COMPARE(inbox.count(ORVANE_MSG_MODULE_ALT), 1);

    orvane_remote_on(link.handle, 3, 2);
    QTRY_COMPARE(inbox.count(ORVANE_MSG_MODULE_ON), 2);
    QCOMPARE(int32At(inbox.last(ORVANE_MSG_MODULE_ON), 3), 1);

    // Opening a microphone module also lights the console's microphone signal.
    orvane_remote_on(link.handle, 0, 2);
    QTRY_COMPARE(inbox.count(ORVANE_MSG_MIC_ON), 1);
    // Read without a wait of its own, so this relies on the console sending the module message
    // ahead of the microphone one.
    QCOMPARE(int32At(inbox.last(ORVANE_MSG_MODULE_ON), 0), 1);
    QCOMPARE(int32At(inbox.last(ORVANE_MSG_MIC_ON), 0), 1);

    QCOMPARE(console.sim().state().signal[ConsoleSim::NonStop], 0);
    orvane_remote_non_stop(link.handle, 2);
    QTRY_COMPARE(inbox.count(ORVANE_MSG_NON_STOP), 1);
    QCOMPARE(int32At(inbox.last(ORVANE_MSG_NON_STOP), 0), 1);
    QCOMPARE(console.sim().state().signal[ConsoleSim::NonStop], 1);
    orvane_remote_non_stop(link.handle, 2);
    QTRY_COMPARE(inbox.count(ORVANE_MSG_NON_STOP), 2);
    QCOMPARE(int32At(inbox.last(ORVANE_MSG_NON_STOP), 0), 0);

    // A module the console does not have changes nothing and is not answered.
    const auto before = console.sim().state();
    // 8 and -1 lie just outside the valid modules, 0 to 7.
    orvane_remote_on(link.handle, 8, 2);
    orvane_remote_on(link.handle, -1, 2);
    // Serves as a marker: it is sent after both commands, so once it is answered the console has
    // dealt with them.
    orvane_request(link.handle, ORVANE_MSG_ON_AIR);
    QTRY_COMPARE(inbox.count(ORVANE_MSG_ON_AIR), 1);
    // Three from before: two for module 3 and one for module 0.
    QCOMPARE(inbox.count(ORVANE_MSG_MODULE_ON), 3);
    QVERIFY(std::memcmp(before.moduleOn, console.sim().state().moduleOn, sizeof before.moduleOn) ==
            0);
}

void tst_Link::badDatagramsNeverReachTheCallback_data()
{
    using orvane::wire::HeaderSize;
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("foreign");
    QTest::addColumn<bool>("arrives");

    auto bytes = [](const std::vector<uint8_t> &v) {
        return QByteArray(reinterpret_cast<const char *>(v.data()), int(v.size()));
    };
    // Most rows below change one thing in a copy of this, so that a single check has to catch
    // each. The header holds the magic at byte 0, the version at 4, the code at 8 and the length
    // at 12.
    const std::vector<uint8_t> good = message(ORVANE_MSG_NON_STOP, 7);

    QTest::newRow("well formed") << bytes(good) << false << true;
    // Code 1101 is unknown to the library but well formed. It is passed on, leaving the
    // application to decide what to ignore.
    QTest::newRow("code the application ignores")
        << bytes(orvane::wire::encode(101 + 1000, nullptr, 0)) << false << true;
    QTest::newRow("from another address") << bytes(good) << true << false;
    std::vector<uint8_t> d = good;
    d[1] ^= 0x20;
    QTest::newRow("wrong magic") << bytes(d) << false << false;
    d = good;
    d[4] = 2;
    QTest::newRow("other version") << bytes(d) << false << false;
    d = good;
    // The field says 5 while 4 payload bytes follow; the next row has it the other way round, with
    // 5 bytes behind a field of 4.
    d[12] = 5;
    QTest::newRow("length field too long") << bytes(d) << false << false;
    d = good;
    d.push_back(0);
    QTest::newRow("length field too short") << bytes(d) << false << false;
    // The length field agrees with the 3 bytes sent, so only the minimum size for this code can
    // refuse it.
    d = orvane::wire::encode(ORVANE_MSG_NON_STOP, "\7\0\0", 3);
    QTest::newRow("payload shorter than the code needs") << bytes(d) << false << false;
    d = good;
    // Leaves 15 of 20 bytes, one less than the header alone.
    d.resize(HeaderSize - 1);
    QTest::newRow("cut inside the header") << bytes(d) << false << false;
}

void tst_Link::badDatagramsNeverReachTheCallback()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, foreign);
    QFETCH(bool, arrives);

    Peer console("127.0.0.1");
    Peer stranger("127.0.0.2");
    if (!stranger.bound())
        QSKIP("127.0.0.2 is not usable on this machine");
    const uint16_t port = freePort();
    Inbox inbox;
    Link link(orvane_open("127.0.0.1", port, console.port()));
    QVERIFY(link.handle);
    orvane_register_callback(link.handle, &Inbox::callback, &inbox);

    // Takes the code from the datagram itself, so the count looks for what would be delivered if
    // the check failed. Even the row cut to 15 bytes still holds it, in bytes 8 to 11.
    const uint32_t code = orvane::wire::readU32(
        reinterpret_cast<const uint8_t *>(bytes.size() >= 12 ? bytes.constData() + 8 : "\0\0\0\0"));
    const std::vector<uint8_t> datagram(bytes.begin(), bytes.end());
    QVERIFY((foreign ? stranger : console).sendTo(port, datagram));
    // Loopback keeps the order, so once the marker is in, the datagram under
    // test has been dealt with.
    QVERIFY(console.sendTo(port, message(ORVANE_MSG_TEL_RING, 1)));
    QTRY_COMPARE(inbox.count(ORVANE_MSG_TEL_RING), 1);
    QCOMPARE(inbox.count(code), arrives ? 1 : 0);
}

void tst_Link::eachLinkErrorIsLoggedOnce()
{
    Peer console("127.0.0.1");
    Peer stranger("127.0.0.2");
    if (!stranger.bound())
        QSKIP("127.0.0.2 is not usable on this machine");
    const uint16_t port = freePort();
    Inbox inbox;
    Link link(orvane_open("127.0.0.1", port, console.port()));
    QVERIFY(link.handle);
    orvane_register_callback(link.handle, &Inbox::callback, &inbox);

    QTemporaryFile log;
    QVERIFY(log.open());
    // Empties the buffer first, so that earlier text does not land in the log. Swapping the
    // descriptor, not the stream, catches whatever the library writes to standard error by either
    // route.
    std::fflush(stderr);
    const int savedStderr = ::dup(STDERR_FILENO);
    ::dup2(log.handle(), STDERR_FILENO);

    std::vector<uint8_t> badMagic = message(ORVANE_MSG_NON_STOP, 1);
    badMagic[0] = 'X';
    // Each round sends five of each kind, 30 bad datagrams in all, yet three lines are expected.
    // The silent round must not use up the one report per kind, or the second would write nothing.
    for (int round = 0; round < 2; ++round) {
        // Silent first, then with errors on.
        orvane_logging(link.handle, round);
        for (int i = 0; i < 5; ++i) {
            console.sendTo(port, badMagic);
            stranger.sendTo(port, message(ORVANE_MSG_NON_STOP, 1));
            // Carries 4 bytes where levels need 24, which gives the third kind of error.
            console.sendTo(port, message(ORVANE_MSG_LEVELS, 0));
        }
        // The round must not end before its bad datagrams are handled, as the next one changes the
        // logging level for the whole link.
        console.sendTo(port, message(ORVANE_MSG_TEL_RING, round));
        QTRY_COMPARE(inbox.count(ORVANE_MSG_TEL_RING), round + 1);
    }
    std::fflush(stderr);
    ::dup2(savedStderr, STDERR_FILENO);
    ::close(savedStderr);

    // A second handle on the file starts reading at the beginning, while the one used for writing
    // stands at the end.
    QFile written(log.fileName());
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(written.readAll()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines.filter("magic").size(), 1);
    QCOMPARE(lines.filter("other than the console").size(), 1);
    QCOMPARE(lines.filter("shorter than its code needs").size(), 1);
    for (const QString &line : lines)
        QVERIFY2(line.startsWith("liborvane: "), qPrintable(line));
}

void tst_Link::openFailsAndLeavesNothingOpen_data()
{
    QTest::addColumn<QByteArray>("host");
    QTest::addColumn<bool>("portInUse");
    QTest::addColumn<int>("error");
    QTest::newRow("receive port in use") << QByteArray("127.0.0.1") << true << EADDRINUSE;
    QTest::newRow("receive port in use, IPv6 host") << QByteArray("::1") << true << EADDRINUSE;
    // An empty QByteArray is not a null one: this row passes "" to orvane_open() and the next
    // passes nullptr. Both must fail with the same error.
    QTest::newRow("empty host") << QByteArray("") << false << ENOENT;
    QTest::newRow("no host") << QByteArray() << false << ENOENT;
}

void tst_Link::openFailsAndLeavesNothingOpen()
{
    QFETCH(QByteArray, host);
    QFETCH(bool, portInUse);
    QFETCH(int, error);
    if (host == "::1" && !hasIpv6Loopback())
        QSKIP("this machine has no IPv6 loopback");

    // Bound on every address, of both families where the machine has IPv6, as
    // another program would.
    int occupant = ::socket(AF_INET6, SOCK_DGRAM, 0);
    // Stays 0 until the IPv6 socket is bound and its port known, and 0 then selects the IPv4
    // fallback below.
    uint16_t busy = 0;
    if (occupant >= 0) {
        // With this option off, one socket holds the port for IPv4 as well, so the rows with
        // either kind of host find it taken.
        const int off = 0;
        ::setsockopt(occupant, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off);
        sockaddr_in6 any{};
        any.sin6_family = AF_INET6;
        any.sin6_addr = in6addr_any;
        socklen_t length = sizeof any;
        if (::bind(occupant, reinterpret_cast<sockaddr *>(&any), sizeof any) == 0 &&
            ::getsockname(occupant, reinterpret_cast<sockaddr *>(&any), &length) == 0)
            busy = ntohs(any.sin6_port);
    }
    if (!busy) {
        ::close(occupant);
        occupant = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in any{};
        any.sin_family = AF_INET;
        socklen_t length = sizeof any;
        QVERIFY(::bind(occupant, reinterpret_cast<sockaddr *>(&any), sizeof any) == 0);
        QVERIFY(::getsockname(occupant, reinterpret_cast<sockaddr *>(&any), &length) == 0);
        busy = ntohs(any.sin_port);
    }
    const uint16_t port = portInUse ? busy : freePort();

    // Counted after the occupant is open and just before the call under test, so that any
    // difference comes from the library.
    const int files = entries("/proc/self/fd");
    const int threads = entries("/proc/self/task");
    errno = 0;
    orvane_link *link =
        orvane_open(host.isNull() ? nullptr : host.constData(), port, ORVANE_DEFAULT_SEND_PORT);
    // Saved at once, because the checks that follow may make calls that change errno.
    const int got = errno;
    QVERIFY(!link);
    QCOMPARE(got, error);
    orvane_close(link);
    QCOMPARE(entries("/proc/self/fd"), files);
    // A thread joined by an earlier case, or by this open's failure, may
    // still be listed for a moment after its join: the count may fall
    // meanwhile, and any thread above it must go.
    QTRY_VERIFY(entries("/proc/self/task") <= threads);
    ::close(occupant);
}

void tst_Link::noCallbackAfterClose()
{
    const uint16_t port = freePort();
    SimulatedConsole console("127.0.0.1", 0, port, 1000, 7);
    QVERIFY(console.start());

    // Shared with the library's thread, hence the atomics. closed is set only after orvane_close()
    // has returned, so a callback that sees it has outlived the close.
    struct Watch
    {
        std::atomic<bool> closed{false};
        std::atomic<int> calls{0};
        std::atomic<int> late{0};
    } watch;
    auto callback = [](Callback_st *, void *context) {
        auto *w = static_cast<Watch *>(context);
        // Stay in the callback a while, so that close comes while one runs.
        std::this_thread::sleep_for(std::chrono::microseconds(500));
        // Looked at after the sleep and not before it: a callback that began in time but is still
        // running when close returns counts as late too.
        if (w->closed.load())
            ++w->late;
        ++w->calls;
    };

    for (int round = 0; round < 5; ++round) {
        orvane_link *link = orvane_open("127.0.0.1", port, console.sim().listenPort());
        QVERIFY(link);
        const int before = watch.calls.load();
        orvane_register_callback(link, callback, &watch);
        // More than ten calls in this round show that the link is busy, so the close falls among
        // arriving messages. The count runs on over all rounds, hence the starting value.
        QTRY_VERIFY(watch.calls.load() > before + 10);
        orvane_close(link);
        watch.closed.store(true);
        // The console keeps reporting; none of it may arrive now.
        QTest::qWait(50);
        QCOMPARE(watch.late.load(), 0);
        // Must be cleared before the next link opens, or its ordinary callbacks would count as
        // late.
        watch.closed.store(false);
    }
}

void tst_Link::closeFromInsideTheCallback()
{
    Peer console("127.0.0.1");
    const uint16_t port = freePort();
    // Holds a bare handle and not a Link, since the callback does the closing and a Link would
    // close it a second time.
    struct State
    {
        orvane_link *link = nullptr;
        std::atomic<int> calls{0};
    } state;
    state.link = orvane_open("127.0.0.1", port, console.port());
    QVERIFY(state.link);
    orvane_register_callback(
        state.link,
        [](Callback_st *, void *context) {
            auto *s = static_cast<State *>(context);
            orvane_close(s->link);
            // Last: once the test sees the count, the callback is done with s.
            ++s->calls;
        },
        &state);
    // The second datagram may already be waiting when the first callback closes the link. It must
    // be dropped, so the count stays at 1.
    console.sendTo(port, message(ORVANE_MSG_NON_STOP, 1));
    console.sendTo(port, message(ORVANE_MSG_NON_STOP, 1));
    QTRY_COMPARE(state.calls.load(), 1);
    // The link is gone with its socket: the port is free again.
    QTRY_VERIFY(Peer("0.0.0.0", port).bound());
    // Checked again now that the socket is gone and nothing further can be received.
    QCOMPARE(state.calls.load(), 1);
}

void tst_Link::callbackReplacedFromInsideTheCallback()
{
    Peer console("127.0.0.1");
    const uint16_t port = freePort();
    struct State
    {
        orvane_link *link = nullptr;
        std::atomic<int> first{0};
        Inbox second;
    } state;
    state.link = orvane_open("127.0.0.1", port, console.port());
    QVERIFY(state.link);
    // The handle is stored in state before this call, because the callback may run as soon as it
    // is registered and uses it.
    orvane_register_callback(
        state.link,
        [](Callback_st *, void *context) {
            auto *s = static_cast<State *>(context);
            ++s->first;
            // Function and context change together: from here on messages go to the second inbox,
            // with no further use of the State pointer by this callback.
            orvane_register_callback(s->link, &Inbox::callback, &s->second);
        },
        &state);
    // Sent at once, so that the next datagrams already wait while the first
    // callback runs: none of them may still reach it.
    for (int i = 0; i < 3; ++i)
        console.sendTo(port, message(ORVANE_MSG_TEL_RING, i));
    // Of the values 0, 1 and 2 the first callback takes 0 and the inbox gets the others, so it
    // counts 2 and its last value is 2.
    QTRY_COMPARE(state.second.count(ORVANE_MSG_TEL_RING), 2);
    QCOMPARE(state.first.load(), 1);
    QCOMPARE(int32At(state.second.last(ORVANE_MSG_TEL_RING), 0), 2);
    orvane_close(state.link);
}

void tst_Link::nullHandleIsHarmless()
{
    Inbox inbox;
    // None of these calls reports a result, so the check is that each returns without crashing.
    orvane_logging(nullptr, 1);
    orvane_register_callback(nullptr, &Inbox::callback, &inbox);
    orvane_request(nullptr, ORVANE_MSG_MODULE_ON);
    orvane_remote_on(nullptr, 0, 2);
    orvane_remote_non_stop(nullptr, 2);
    orvane_close(nullptr);

    const char *version = orvane_library_version(0);
    QVERIFY(version);
    QCOMPARE(QByteArray(version), QByteArray("liborvane 1.0.0 (Talvix console link)"));
    QCOMPARE(orvane_library_version(0), version);
}

void tst_Link::otherAddressForms_data()
{
    QTest::addColumn<QByteArray>("host");
    QTest::addColumn<QByteArray>("simulatorHost");
    QTest::addColumn<bool>("ipv6");
    QTest::newRow("IPv6 loopback") << QByteArray("::1") << QByteArray("::1") << true;
    QTest::newRow("IPv4-mapped") << QByteArray("::ffff:127.0.0.1") << QByteArray("127.0.0.1")
                                 << false;
    // The name may resolve to either family, depending on the machine.
    QTest::newRow("name") << QByteArray("localhost") << QByteArray("localhost") << false;
}

void tst_Link::otherAddressForms()
{
    QFETCH(QByteArray, host);
    QFETCH(QByteArray, simulatorHost);
    QFETCH(bool, ipv6);
    if (ipv6 && !hasIpv6Loopback())
        QSKIP("this machine has no IPv6 loopback");

    // Resolved first to learn the family, so that the free port is looked for in the one the
    // console will use.
    orvane::Endpoint resolved;
    QVERIFY(orvane::resolve(simulatorHost.constData(), 0, &resolved));
    const uint16_t port = freePort(resolved.family());
    SimulatedConsole console(simulatorHost.toStdString(), 0, port, 25, 7);
    QVERIFY(console.start());
    Inbox inbox;
    Link link(orvane_open(host.constData(), port, console.sim().listenPort()));
    QVERIFY(link.handle);
    orvane_register_callback(link.handle, &Inbox::callback, &inbox);

    // Levels come unasked, which proves the way from console to link. The request and the remote
    // command after it prove the way back.
    QTRY_VERIFY(inbox.count(ORVANE_MSG_LEVELS) > 0);
    const float level = floatAt(inbox.last(ORVANE_MSG_LEVELS), 0);
    QVERIFY2(level >= -50 && level <= 5, qPrintable(QString::number(level)));
    orvane_request(link.handle, ORVANE_MSG_ON_AIR);
    QTRY_COMPARE(inbox.count(ORVANE_MSG_ON_AIR), 1);
    QCOMPARE(int32At(inbox.last(ORVANE_MSG_ON_AIR), 0), 1);
    orvane_remote_non_stop(link.handle, 2);
    QTRY_COMPARE(inbox.count(ORVANE_MSG_NON_STOP), 1);
    QCOMPARE(console.sim().state().signal[ConsoleSim::NonStop], 1);
}

QTEST_GUILESS_MAIN(tst_Link)
#include "tst_link.moc"
