// SPDX-License-Identifier: GPL-3.0-or-later
#include "console.h"

#include "wire.h"

#include <QElapsedTimer>
#include <QtTest>

#include <atomic>
#include <cstring>
#include <mutex>
#include <random>
#include <set>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using orvane::wire::encode;

// Every word of a hostile payload: as a flag it is not "on", as a level it is
// far above any bar, so whatever of it got through would show.
const uint32_t Marker = 0x7a11bad0u;

using orvane::wire::ConsoleMessages;

std::vector<uint8_t> markedPayload(size_t bytes)
{
    std::vector<uint8_t> payload(bytes);
    for (size_t i = 0; i + 4 <= bytes; i += 4)
        orvane::wire::writeU32(payload.data() + i, Marker);
    return payload;
}

// What the library must drop even from the console's address: broken headers,
// lengths that disagree with the datagram and payloads too short for their
// code. Each built from a correct message, so only the one fault stops it.
std::vector<uint8_t> malformed(std::mt19937 &random)
{
    const uint32_t code = ConsoleMessages[random() % std::size(ConsoleMessages)];
    const size_t needed = orvane::wire::consoleMinimumPayload(code);
    const std::vector<uint8_t> payload = markedPayload(needed + random() % 8);
    std::vector<uint8_t> d = encode(code, payload.data(), payload.size());
    switch (random() % 6) {
    case 0: // magic
        d[random() % 4] ^= uint8_t(1 + random() % 255);
        break;
    case 1: // version
        orvane::wire::writeU16(d.data() + 4, uint16_t(2 + random() % 0xfffe));
        break;
    case 2: { // length field off by a little or a lot
        const uint32_t length = orvane::wire::readU32(d.data() + 12);
        const uint32_t wrong[] = {length + 1, length - 1, length + 4096, 0xffffffffu, 0x80000000u};
        uint32_t value = wrong[random() % std::size(wrong)];
        if (value == length)
            value = length + 2;
        orvane::wire::writeU32(d.data() + 12, value);
        break;
    }
    case 3: { // payload short of what the code needs, length field agreeing
        const size_t shortBy = 1 + random() % needed;
        d.resize(d.size() - (payload.size() - needed) - shortBy);
        orvane::wire::writeU32(d.data() + 12, uint32_t(d.size() - orvane::wire::HeaderSize));
        break;
    }
    case 4: // cut inside the header
        d.resize(random() % orvane::wire::HeaderSize);
        break;
    case 5: // empty
        d.clear();
        break;
    }
    return d;
}

// From a stranger: noise of any size, the stranger's own "messages" that
// would pass every check but the sender's address, and broken ones.
std::vector<uint8_t> foreign(std::mt19937 &random)
{
    switch (random() % 3) {
    case 0: {
        std::vector<uint8_t> noise(random() % 600);
        for (uint8_t &byte : noise)
            byte = uint8_t(random());
        return noise;
    }
    case 1: {
        const uint32_t code = ConsoleMessages[random() % std::size(ConsoleMessages)];
        const std::vector<uint8_t> payload =
            markedPayload(orvane::wire::consoleMinimumPayload(code));
        return encode(code, payload.data(), payload.size());
    }
    default:
        return malformed(random);
    }
}

class Sender
{
public:
    explicit Sender(const char *address)
    {
        m_sock = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        ::inet_pton(AF_INET, address, &local.sin_addr);
        m_bound = m_sock >= 0 &&
                  ::bind(m_sock, reinterpret_cast<const sockaddr *>(&local), sizeof local) == 0;
    }
    ~Sender()
    {
        if (m_sock >= 0)
            ::close(m_sock);
    }
    bool bound() const { return m_bound; }

    // Sends count datagrams to 127.0.0.1:port in short bursts, so that the
    // receiver's queue drains between them and the flood is actually read
    // rather than dropped by the kernel. Returns the number sent.
    int flood(uint16_t port, int count, std::vector<uint8_t> (*make)(std::mt19937 &), unsigned seed,
              const std::atomic<bool> &abort)
    {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        std::mt19937 random(seed);
        int sent = 0;
        for (int i = 0; i < count && !abort.load(); ++i) {
            const std::vector<uint8_t> d = make(random);
            sent += ::sendto(m_sock, d.data(), d.size(), 0, reinterpret_cast<const sockaddr *>(&to),
                             sizeof to) == ssize_t(d.size());
            if (i % 50 == 49)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return sent;
    }

private:
    int m_sock = -1;
    bool m_bound = false;
};

// Stands between the library and the window, counting what is handed on.
struct Tap
{
    static void callback(Callback_st *record, void *context)
    {
        Tap *tap = static_cast<Tap *>(context);
        const bool known = std::find(std::begin(ConsoleMessages), std::end(ConsoleMessages),
                                     record->code) != std::end(ConsoleMessages);
        // A known code carries at least four bytes, all of them from the
        // datagram just received.
        if (!known ||
            orvane::wire::readU32(static_cast<const uint8_t *>(record->payload)) == Marker)
            tap->hostile.fetch_add(1);
        tap->total.fetch_add(1);
        myCallback(record, tap->window);
    }
    MainWindow *window = nullptr;
    std::atomic<int> total{0};
    std::atomic<int> hostile{0};
};

// The kernel's line for the UDP socket bound to this port in /proc/net/udp,
// split into its fields; empty when /proc does not tell.
QList<QByteArray> socketLine(quint16 port)
{
    QFile table(QStringLiteral("/proc/net/udp"));
    if (!table.open(QIODevice::ReadOnly))
        return {};
    const QString local = QStringLiteral(":%1").arg(port, 4, 16, QLatin1Char('0')).toUpper();
    for (const QByteArray &line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() > 12 && fields[1].endsWith(local.toLatin1()))
            return fields;
    }
    return {};
}

// Datagrams that the kernel dropped because the socket bound to this UDP port
// had a full queue, or -1 when /proc does not tell.
long long kernelDrops(quint16 port)
{
    const QList<QByteArray> fields = socketLine(port);
    return fields.isEmpty() ? -1 : fields.last().toLongLong();
}

// The bytes waiting in the receive queue of that socket, or -1.
long long receiveQueued(quint16 port)
{
    const QList<QByteArray> fields = socketLine(port);
    return fields.isEmpty() ? -1 : fields[4].split(':').value(1).toLongLong(nullptr, 16);
}

} // namespace

class tst_HostileTraffic : public QObject
{
    Q_OBJECT

private slots:
    void floodReachesNothing();
};

// While the console drives the window, a stranger and a broken sender at the
// console's own address flood the receive port.
void tst_HostileTraffic::floodReachesNothing()
{
    Sender stranger("127.0.0.2");
    if (!stranger.bound())
        QSKIP("127.0.0.2 is not usable on this machine's loopback");
    Sender broken("127.0.0.1");
    QVERIFY(broken.bound());

    const auto ports = freePorts();
    storeLinkSettings(ports.first, ports.second);
    SimulatedConsole console("127.0.0.1", ports.second, ports.first);
    std::string error;
    QVERIFY2(console.start(&error), error.c_str());
    QVERIFY(console.command("levels -10 -11 -18 -19"));

    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    Tap tap;
    tap.window = &w;
    orvane_register_callback(w.link().handle(), Tap::callback, &tap);
    TRY_SHOWS_STATE(w, console.state(), 5000);

    const long long dropsBefore = kernelDrops(ports.first);
    const int count = 100000;
    std::atomic<bool> abort{false};
    std::atomic<int> strangerSent{0};
    std::atomic<int> brokenSent{0};
    std::atomic<int> running{2};
    std::thread a([&] {
        strangerSent = stranger.flood(ports.first, count, foreign, 1, abort);
        --running;
    });
    std::thread b([&] {
        brokenSent = broken.flood(ports.first, count, malformed, 2, abort);
        --running;
    });

    // The console keeps talking meanwhile; its changes must still get through.
    QElapsedTimer clock;
    clock.start();
    const int before = tap.total.load();
    bool stayedOnline = true;
    int step = 0;
    int onAir2 = 0;
    int module5 = 0;
    while (running.load() > 0 && clock.elapsed() < 60000) {
        QTest::qWait(20);
        stayedOnline = stayedOnline && w.link().isOnline();
        if (++step % 10 == 0) {
            onAir2 = (step / 10) % 2;
            module5 = (step / 20) % 2;
            console.command("signal onair2 " + std::to_string(onAir2));
            console.command("module 5 on " + std::to_string(module5));
            w.grab();
        }
    }
    abort = true;
    a.join();
    b.join();
    // A full queue drops the console's own messages too (the kernel's drops
    // below), as it would a real console's: a change after the flood must
    // show, whatever the flood took. After it, that is: on a busy machine
    // the flood's tail may still fill the queue when the senders stop.
    QTRY_VERIFY_WITH_TIMEOUT(receiveQueued(ports.first) <= 0, 10000);
    console.command("signal onair2 " + std::to_string(1 - onAir2));
    console.command("module 5 on " + std::to_string(1 - module5));
    // The simulator takes commands on a thread of its own; until it has
    // taken these, the window matches its state without any redraw.
    QTRY_VERIFY(console.state().signal[ConsoleSim::OnAir2] == 1 - onAir2 &&
                console.state().moduleOn[4] == 1 - module5);
    const qint64 elapsed = clock.elapsed();
    const long long drops = kernelDrops(ports.first) - dropsBefore;

    qInfo("sent %d from 127.0.0.2 and %d malformed from 127.0.0.1 in %lld ms, %lld of them "
          "dropped by the kernel on a full queue; %d callbacks meanwhile",
          strangerSent.load(), brokenSent.load(), elapsed, drops, tap.total.load() - before);
    QCOMPARE(strangerSent.load(), count);
    QCOMPARE(brokenSent.load(), count);
    // Most of the flood has to reach the library for the test to mean anything.
    QVERIFY2(drops < count, qPrintable(QString::number(drops)));
    QCOMPARE(tap.hostile.load(), 0);
    QVERIFY(stayedOnline);
    QVERIFY(tap.total.load() > before);
    TRY_SHOWS_STATE(w, console.state(), 5000);
    orvane_register_callback(w.link().handle(), myCallback, &w);
}

QTEST_MAIN(tst_HostileTraffic)
#include "tst_hostiletraffic.moc"
