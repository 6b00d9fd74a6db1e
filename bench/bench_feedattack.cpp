// SPDX-License-Identifier: GPL-3.0-or-later
// The feeds under attack: the real window (offscreen, in this process, with
// the real console library) against the simulator's programme motion over
// UDP, the web view with an access token and MQTT switched on, first left
// alone and then, in turn, attacked by a second process for the same time:
// malformed HTTP requests, oversized and endless fragmented WebSocket frames,
// wrong tokens, 200 clients that connect and vanish, clients that never read.
// Measured: how late the meters' frames and the clocks' seconds come against
// the time they were aimed at, with and without the attack; this process's
// resident memory before, at the peak of and at the end of each attack; and
// every command the simulator heard from us during the attacks.
#include "benchcommon.h"
#include "probe.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTime>
#include <QTimer>

#include <arpa/inet.h>
#include <fcntl.h>
#include <malloc.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

const char token[] = "bench-attack-token-5d1e";

// The attacker: plain sockets on threads of a process of its own, each
// attack repeated until the time is up. Bytes written by hand on purpose:
// no library sends what these send.
namespace Attack {

using Clock = std::chrono::steady_clock;

int connectTo(quint16 port, bool blocking = true)
{
    const int fd =
        ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | (blocking ? 0 : SOCK_NONBLOCK), 0);
    if (fd < 0)
        return -1;
    timeval tv{2, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 && errno != EINPROGRESS) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Closed with a reset, as a client that vanishes.
void vanish(int fd)
{
    linger l{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    ::close(fd);
}

void sendAll(int fd, const std::string &data)
{
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        done += size_t(n);
    }
}

// Reads until the server closes or a second passes.
size_t drain(int fd)
{
    char buffer[4096];
    size_t total = 0;
    for (;;) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return total;
        total += size_t(n);
    }
}

std::string handshake(quint16 port, const std::string &query)
{
    return "GET /ws" + query + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
           "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
           "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
}

std::string frame(unsigned char first, size_t length, char fill)
{
    std::string f(1, char(first));
    if (length < 126) {
        f += char(0x80 | length);
    } else if (length < 65536) {
        f += char(0x80 | 126);
        f += char(length >> 8);
        f += char(length & 0xff);
    } else {
        f += char(0x80 | 127);
        for (int i = 7; i >= 0; --i)
            f += char((uint64_t(length) >> (8 * i)) & 0xff);
    }
    f += std::string("\x11\x22\x33\x44", 4);
    f += std::string(length, fill);
    return f;
}

// A WebSocket with the right token, its upgrade answer read.
int openFeed(quint16 port)
{
    const int fd = connectTo(port);
    if (fd < 0)
        return -1;
    sendAll(fd, handshake(port, std::string("?token=") + token));
    char buffer[1024];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0 || std::strncmp(buffer, "HTTP/1.1 101", 12) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int run(quint16 port, int seconds)
{
    // An attacker's own work is done on its own machine; here it shares ours
    // and would count against the window without this. What serving it costs
    // the program is what is measured, at the program's own priority.
    ::setpriority(PRIO_PROCESS, 0, 19);
    const Clock::time_point end = Clock::now() + std::chrono::seconds(seconds);
    const auto going = [end] { return Clock::now() < end; };
    std::atomic<long> malformed{0}, frames{0}, wrongTokens{0}, crowds{0}, refusedTokens{0};
    std::vector<std::thread> threads;

    // Malformed and hostile HTTP, several at once.
    for (int t = 0; t < 3; ++t) {
        threads.emplace_back([&, t] {
            const std::string bad[] = {
                "GARBAGE\r\n\r\n",
                "GET / HTTP/9.9\r\n\r\n",
                "GET /" + std::string(20000, 'A') + " HTTP/1.1\r\nHost: x\r\n\r\n",
                "GET / HTTP/1.1\r\nHost: x\r\nX-Long: " + std::string(100000, 'b') + "\r\n\r\n",
                "GET / HTTP/1.1\r\nNo colon here\r\n\r\n",
                std::string("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03", 11) +
                    std::string(4000, '\xee'),
                "POST /api/state HTTP/1.1\r\nHost: x\r\nContent-Length: 100000000\r\n\r\nabc",
                "GET /api/state?token=" + std::string(token) + "%00 HTTP/1.1\r\nHost: x\r\n\r\n",
                // Half a request, left hanging until the server gives up on it.
                "GET /api/state HTTP/1.1\r\nHost: x\r\n",
            };
            for (size_t i = size_t(t); going(); ++i) {
                const int fd = connectTo(port);
                if (fd < 0)
                    continue;
                sendAll(fd, bad[i % (sizeof bad / sizeof bad[0])]);
                drain(fd);
                ::close(fd);
                ++malformed;
            }
        });
    }
    // Oversized frames, and frames that never end, after a proper handshake.
    threads.emplace_back([&] {
        for (int i = 0; going(); ++i) {
            const int fd = openFeed(port);
            if (fd < 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                continue;
            }
            if (i % 2 == 0) {
                sendAll(fd, frame(0x81, 1 << 20, 'x'));
            } else {
                sendAll(fd, frame(0x01, 4000, 'a'));
                for (int k = 0; k < 2000 && going(); ++k)
                    sendAll(fd, frame(0x00, 4000, 'b'));
            }
            vanish(fd);
            ++frames;
        }
    });
    // Wrong tokens, in every place a token goes.
    threads.emplace_back([&] {
        const std::string wrong[] = {
            "GET /?token=wrong HTTP/1.1\r\nHost: x\r\n\r\n",
            "GET /api/state HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " +
                std::string(token, sizeof token - 2) + "\r\n\r\n",
            handshake(port, "?token=" + std::string(token) + "x"),
            "GET /api/state HTTP/1.1\r\nHost: x\r\n\r\n",
        };
        for (size_t i = 0; going(); ++i) {
            const int fd = connectTo(port);
            if (fd < 0)
                continue;
            sendAll(fd, wrong[i % 4]);
            char buffer[64] = {0};
            const ssize_t n = ::recv(fd, buffer, sizeof buffer - 1, 0);
            if (n > 0 && std::strstr(buffer, " 401 "))
                ++refusedTokens;
            ::close(fd);
            ++wrongTokens;
        }
    });
    // 200 clients at once that connect, half of them start a handshake,
    // and all vanish.
    threads.emplace_back([&] {
        while (going()) {
            std::vector<int> fds;
            for (int i = 0; i < 200; ++i) {
                const int fd = connectTo(port, false);
                if (fd >= 0)
                    fds.push_back(fd);
            }
            for (size_t i = 0; i < fds.size(); i += 2) {
                pollfd p{fds[i], POLLOUT, 0};
                if (::poll(&p, 1, 200) == 1)
                    ::send(fds[i], handshake(port, std::string("?token=") + token).data(),
                           handshake(port, std::string("?token=") + token).size(), MSG_NOSIGNAL);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            for (int fd : fds)
                vanish(fd);
            ++crowds;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    // Clients that take the feed and never read it, renewed now and then.
    threads.emplace_back([&] {
        while (going()) {
            std::vector<int> stuck;
            for (int i = 0; i < 4; ++i) {
                const int fd = openFeed(port);
                if (fd < 0)
                    continue;
                const int small = 1024;
                ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
                stuck.push_back(fd);
            }
            for (int i = 0; i < 100 && going(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            for (int fd : stuck)
                vanish(fd);
        }
    });
    for (std::thread &t : threads)
        t.join();
    std::printf("ATTACKED malformed %ld frames %ld wrong-tokens %ld (refused %ld) crowds %ld\n",
                malformed.load(), frames.load(), wrongTokens.load(), refusedTokens.load(),
                crowds.load());
    return 0;
}

} // namespace Attack

using Bench::freeTcpPort;
using Bench::portOpen;
using Bench::waitMs;

// The lateness of every regular frame of the meters against the time it was
// aimed at, taken as its timer event arrives.
class FrameWatch : public QObject
{
public:
    FrameWatch(MainWindow &window) : window(window)
    {
        window.frames().timer()->installEventFilter(this);
    }
    std::vector<double> late;
    bool on = false;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (on && event->type() == QEvent::Timer) {
            const int64_t aimed = window.frames().nextFrameNs();
            late.push_back(double(window.monotonicNs() - aimed) / 1e6);
        }
        return false;
    }

private:
    MainWindow &window;
};

// This process's resident memory every 50 ms, on a thread of its own.
class RssSampler
{
public:
    RssSampler()
    {
        thread = std::thread([this] {
            while (!stopping) {
                const double mb = Bench::statusMb(0, "VmRSS");
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    samples.push_back({Bench::nowMs(), mb});
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        });
    }
    ~RssSampler()
    {
        stopping = true;
        thread.join();
    }
    double peakBetween(double from, double to)
    {
        std::lock_guard<std::mutex> lock(mutex);
        double peak = 0;
        for (const auto &s : samples)
            if (s.first >= from && s.first <= to)
                peak = std::max(peak, s.second);
        return peak;
    }

private:
    std::atomic<bool> stopping{false};
    std::mutex mutex;
    std::vector<std::pair<double, double>> samples;
    std::thread thread;
};

// The commands the simulator logged (it logs every one it receives).
int commandsIn(const QByteArray &log)
{
    int n = 0;
    for (const QByteArray &line : log.split('\n'))
        if (line.startsWith("console-sim: request") || line.startsWith("console-sim: remote") ||
            line.startsWith("console-sim: ignored"))
            ++n;
    return n;
}

QByteArray readFrom(const QString &path, qint64 from, qint64 to)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || !f.seek(from))
        return QByteArray();
    return f.read(to - from);
}

// The time the GUI thread (this process's first) spent ready to run but
// waiting for a CPU, from the kernel's scheduler statistics.
double guiThreadWaitMs()
{
    QFile f(QStringLiteral("/proc/self/task/%1/schedstat").arg(::getpid()));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = f.readAll().simplified().split(' ');
    return fields.size() >= 2 ? fields.at(1).toDouble() / 1e6 : 0;
}

QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll().left(14).trimmed())
                                       : QString();
}

qint64 sizeOf(const QString &path)
{
    return QFileInfo(path).size();
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 4 && qstrcmp(argv[1], "--attacker") == 0)
        return Attack::run(quint16(std::atoi(argv[2])), std::atoi(argv[3]));

    // As the program's main() does.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    Bench::InProcessEnvironment environment;
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int runs = int(Bench::option(args, QStringLiteral("--runs"), 3));
    const int seconds = int(Bench::option(args, QStringLiteral("--seconds"), 20));
    const int ai = args.indexOf(QStringLiteral("--sim"));
    if (ai < 0 || ai + 1 >= args.size())
        return 2;
    const QString simPath = args.at(ai + 1);

    QTemporaryDir work;
    const quint16 consolePort = Bench::freeUdpPort();
    const quint16 bridgePort = Bench::freeUdpPort();
    const quint16 webPort = freeTcpPort();
    const quint16 brokerPort = freeTcpPort();
    const QString configDir = qEnvironmentVariable("XDG_CONFIG_HOME") + "/Zelmark";
    QDir().mkpath(configDir);
    {
        QSettings s(configDir + "/Talvix Meters.conf", QSettings::IniFormat);
        Bench::setConsoleLink(s, consolePort, bridgePort);
        s.setValue("feeds_web_enabled", true);
        s.setValue("feeds_web_port", webPort);
        s.setValue("feeds_mqtt_enabled", true);
        s.setValue("feeds_mqtt_host", "127.0.0.1");
        s.setValue("feeds_mqtt_port", brokerPort);
        s.setValue("feeds_mqtt_levels_ms", 200);
    }
    {
        QFile secrets(configDir + "/Talvix Meters.secrets");
        if (!secrets.open(QIODevice::WriteOnly) ||
            !secrets.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            return 1;
        secrets.write(QByteArray("access_token=") + token + "\n");
    }

    QProcess broker;
    broker.start("mosquitto", {"-p", QString::number(brokerPort)});
    const QString simLog = work.filePath("sim.log");
    QProcess sim;
    sim.setStandardErrorFile(simLog);
    sim.setStandardOutputFile(QProcess::nullDevice());
    Bench::startProgramme(sim, simPath, consolePort, bridgePort, {"--verbose"});
    if (!broker.waitForStarted(5000) || !sim.waitForStarted(5000))
        return 1;
    for (int i = 0; i < 100 && !portOpen(brokerPort); ++i)
        waitMs(50);

    RssSampler rss;
    MainWindow window;
    window.resize(1920, 1080);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    for (int i = 0; i < 200 && !(window.link().isOnline() && portOpen(webPort)); ++i)
        waitMs(50);
    if (!window.link().isOnline() || !portOpen(webPort)) {
        std::fprintf(stderr, "bench_feedattack: the window is not online or the web view not up\n");
        return 1;
    }
    waitMs(2000);
    const int startCommands = commandsIn(readFrom(simLog, 0, sizeOf(simLog)));

    FrameWatch frames(window);
    ClockLateness clocks(window);

    // Short turns, so that the load of a shared machine, which drifts,
    // falls on both sides alike.
    const int slice = std::min(seconds, 5);
    // Each run's p99, and every tick of all runs.
    std::vector<double> framesQuiet, framesAttack, clocksQuiet, clocksAttack;
    std::vector<double> allFramesQuiet, allFramesAttack, allClocksQuiet, allClocksAttack;
    std::vector<double> rssPeak, rssEnd;
    // Per cent of a core, each turn.
    std::vector<double> cpuQuiet, cpuAttack;
    // Milliseconds a second that the GUI thread, ready to run, waited for a CPU.
    std::vector<double> waitQuiet, waitAttack;
    const double rssBefore = Bench::statusMb(0, "VmRSS");
    int attackCommands = 0;
    QString attackerSays;
    const auto phase = [&](bool attack, std::vector<double> *framesLate,
                           std::vector<double> *clocksLate) {
        frames.late.clear();
        clocks.late.clear();
        QProcess attacker;
        if (attack) {
            attacker.start(QCoreApplication::applicationFilePath(),
                           {"--attacker", QString::number(webPort), QString::number(slice)});
            attacker.waitForStarted(5000);
        }
        const qint64 logFrom = sizeOf(simLog);
        const double from = Bench::nowMs();
        const double cpuFrom = Bench::processCpuSeconds(::getpid());
        const double waitFrom = guiThreadWaitMs();
        frames.on = clocks.on = true;
        waitMs(slice * 1000);
        frames.on = clocks.on = false;
        (attack ? cpuAttack : cpuQuiet)
            .push_back((Bench::processCpuSeconds(::getpid()) - cpuFrom) * 1e5 /
                       (Bench::nowMs() - from));
        (attack ? waitAttack : waitQuiet)
            .push_back((guiThreadWaitMs() - waitFrom) * 1000.0 / (Bench::nowMs() - from));
        if (attack) {
            // The attacker stops by itself at the end of its time.
            while (attacker.state() != QProcess::NotRunning)
                waitMs(50);
            rssEnd.push_back(Bench::statusMb(0, "VmRSS"));
            rssPeak.push_back(rss.peakBetween(from, Bench::nowMs()));
            attackerSays = QString::fromUtf8(attacker.readAllStandardOutput()).trimmed();
            attackCommands += commandsIn(readFrom(simLog, logFrom, sizeOf(simLog)));
            // Its clients gone before the next turn.
            waitMs(3000);
        }
        framesLate->insert(framesLate->end(), frames.late.begin(), frames.late.end());
        clocksLate->insert(clocksLate->end(), clocks.late.begin(), clocks.late.end());
    };
    for (int r = 0; r < runs; ++r) {
        std::vector<double> fq, fa, cq, ca;
        for (int k = 0; k < std::max(1, seconds / slice); ++k) {
            phase(false, &fq, &cq);
            phase(true, &fa, &ca);
        }
        framesQuiet.push_back(Bench::percentile(fq, 99));
        framesAttack.push_back(Bench::percentile(fa, 99));
        clocksQuiet.push_back(Bench::percentile(cq, 99));
        clocksAttack.push_back(Bench::percentile(ca, 99));
        allFramesQuiet.insert(allFramesQuiet.end(), fq.begin(), fq.end());
        allFramesAttack.insert(allFramesAttack.end(), fa.begin(), fa.end());
        allClocksQuiet.insert(allClocksQuiet.end(), cq.begin(), cq.end());
        allClocksAttack.insert(allClocksAttack.end(), ca.begin(), ca.end());
    }
    waitMs(2000);
    const double rssAfter = Bench::statusMb(0, "VmRSS");
    const bool stillOnline = window.link().isOnline();
    window.close();
    sim.write("quit\n");
    Bench::stopProcess(sim);
    Bench::stopProcess(broker);

    const QString note = QStringLiteral("%1 runs of %2 s each way, in turns of %3 s; min and max: "
                                        "of the runs")
                             .arg(runs)
                             .arg(seconds)
                             .arg(slice);
    // The p99 of every tick of all runs, with the runs' own p99s beside it.
    const auto p99 = [](const std::vector<double> &all, const std::vector<double> &perRun) {
        Bench::Summary s = Bench::summarise(perRun);
        s.median = Bench::percentile(all, 99);
        s.valid = s.valid && !all.empty();
        return s;
    };
    const auto compare = [&](const QString &what, const std::vector<double> &allQuiet,
                             const std::vector<double> &quiet,
                             const std::vector<double> &allAttacked,
                             const std::vector<double> &attacked) {
        const Bench::Summary q = p99(allQuiet, quiet), a = p99(allAttacked, attacked);
        // A single stall hides below a p99: the worst tick is shown beside it.
        const auto worst = [](const std::vector<double> &v) {
            return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end());
        };
        Bench::reportInfo(what + QStringLiteral(" late, p99, no attack"), q, "ms",
                          QStringLiteral("%1 ticks, the worst %2 ms; %3")
                              .arg(allQuiet.size())
                              .arg(worst(allQuiet), 0, 'f', 1)
                              .arg(note));
        Bench::reportInfo(what + QStringLiteral(" late, p99, under attack"), a, "ms",
                          QStringLiteral("%1 ticks, the worst %2 ms")
                              .arg(allAttacked.size())
                              .arg(worst(allAttacked), 0, 'f', 1));
        Bench::Summary added;
        added.valid = q.valid && a.valid;
        added.median = added.min = added.max = a.median - q.median;
        Bench::report(what + QStringLiteral(" lateness p99 added by the attack"), added, "ms", 1.0);
    };
    compare(QStringLiteral("meters' frames"), allFramesQuiet, framesQuiet, allFramesAttack,
            framesAttack);
    compare(QStringLiteral("clocks' seconds"), allClocksQuiet, clocksQuiet, allClocksAttack,
            clocksAttack);

    Bench::reportInfo("CPU of the program, no attack", Bench::summarise(cpuQuiet), "% of a core",
                      QStringLiteral("median of the turns"));
    Bench::reportInfo("CPU of the program, under attack", Bench::summarise(cpuAttack),
                      "% of a core", QStringLiteral("the attacker's own not counted"));
    Bench::reportInfo(
        "GUI thread waiting for a CPU, no attack", Bench::summarise(waitQuiet), "ms/s",
        QStringLiteral("the kernel's schedstat; the machine's load: %1").arg(loadAverage()));
    Bench::reportInfo("GUI thread waiting for a CPU, under attack", Bench::summarise(waitAttack),
                      "ms/s");

    // Bounded: at most 16 WebSocket clients and civetweb's 20 workers hold
    // anything at once, each a few states of a few KiB, a thread stack and
    // its share of malloc's arenas; 32 MiB is several times what they can
    // hold together. What they held must come back: after the attacks the
    // program keeps at most 4 MiB more than before them.
    const Bench::Summary peak = Bench::summarise(rssPeak);
    Bench::reportInfo("resident memory before the attacks", Bench::summarise({rssBefore}), "MiB");
    Bench::reportInfo("resident memory at the attacks' peak", peak, "MiB",
                      QStringLiteral("the highest of %1 attacks").arg(rssPeak.size()));
    Bench::reportInfo(
        "resident memory at the attacks' end", Bench::summarise(rssEnd), "MiB",
        QStringLiteral("the last attack: %1 MiB").arg(rssEnd.empty() ? 0 : rssEnd.back()));
    Bench::Summary growth;
    growth.valid = peak.valid;
    growth.median = growth.min = growth.max = peak.max - rssBefore;
    Bench::report("resident memory added at the attacks' peak", growth, "MiB", 32.0);
    Bench::Summary kept;
    kept.valid = rssAfter > 0;
    kept.median = kept.min = kept.max = rssAfter - rssBefore;
    Bench::report("resident memory kept after the attacks", kept, "MiB", 4.0, false,
                  QStringLiteral("2 s after the last"));

    Bench::Summary commands;
    commands.valid = stillOnline;
    commands.median = commands.min = commands.max = attackCommands;
    Bench::report(
        "commands the console heard during the attacks", commands, "", 0.0, false,
        QStringLiteral("%1 at start (the state requests); link %2; the last turn's attacker: %3")
            .arg(startCommands)
            .arg(stillOnline ? QStringLiteral("up throughout") : QStringLiteral("LOST"))
            .arg(attackerSays));
    return 0;
}
