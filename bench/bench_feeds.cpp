// SPDX-License-Identifier: GPL-3.0-or-later
// What the feeds cost the real program: its CPU time at 25 level reports a
// second with the web view and MQTT switched on, one headless Chromium on the
// page, nine more WebSocket clients and an MQTT subscriber, against the same
// program with the feeds off, runs taken in turn in the same run; and how
// long a simulator change takes to reach a WebSocket client and the page in
// Chromium; and how long the program takes to exit with its clients connected.
// For scale, what the kernel alone costs a sender of as many messages over
// loopback TCP, written in the same calls as the web view makes.
#include "benchcommon.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebSocket>

#include <cstring>
#include <functional>
#include <memory>

#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <time.h>

namespace {

void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

using Bench::freeTcpPort;

bool waitForPort(quint16 port, int ms)
{
    for (int waited = 0; waited < ms; waited += 100) {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, port);
        if (s.waitForConnected(100))
            return true;
        spin(100);
    }
    return false;
}

bool waitUntil(const std::function<bool()> &done, int ms)
{
    const double start = Bench::nowMs();
    while (!done()) {
        if (Bench::nowMs() - start > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

QByteArray httpGet(quint16 port, const QByteArray &path)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(2000))
        return QByteArray();
    // DevTools builds its addresses from the host asked for.
    socket.write("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) +
                 "\r\nConnection: close\r\n\r\n");
    QByteArray data;
    while (socket.waitForReadyRead(3000))
        data += socket.readAll();
    const int split = data.indexOf("\r\n\r\n");
    return split < 0 ? QByteArray() : data.mid(split + 4);
}

// Chromium's DevTools protocol to the page: the page itself says, by its own
// clock, when it changed the lamp, through a binding that a mutation
// observer calls as soon as the lamp's class changes.
class PageProbe
{
public:
    bool attach(const QString &profile, quint16 webPort)
    {
        QFile portFile(profile + "/DevToolsActivePort");
        if (!waitUntil([&] { return portFile.exists() && portFile.size() > 0; }, 15000) ||
            !portFile.open(QIODevice::ReadOnly)) {
            qWarning("bench_feeds: Chromium wrote no DevTools port");
            return false;
        }
        const quint16 port = quint16(portFile.readLine().trimmed().toUInt());
        QString url;
        waitUntil(
            [&] {
                for (const QJsonValue &t :
                     QJsonDocument::fromJson(httpGet(port, "/json/list")).array())
                    if (t["type"] == QLatin1String("page") &&
                        t["url"].toString().contains(QString::number(webPort)))
                        url = t["webSocketDebuggerUrl"].toString();
                return !url.isEmpty();
            },
            15000);
        if (url.isEmpty()) {
            qWarning("bench_feeds: DevTools lists no page on port %u", port);
            return false;
        }
        QObject::connect(&socket, &QWebSocket::textMessageReceived, [this](const QString &m) {
            const QJsonObject o = QJsonDocument::fromJson(m.toUtf8()).object();
            if (o["method"] == QLatin1String("Runtime.bindingCalled")) {
                const QJsonObject p =
                    QJsonDocument::fromJson(o["params"]["payload"].toString().toUtf8()).object();
                lampOn = p["on"].toBool();
                appliedAt = p["at"].toDouble();
            } else if (o.contains("id")) {
                answers[o["id"].toInt()] = o["result"]["result"]["value"].toBool();
            }
        });
        socket.open(QUrl(url));
        if (!waitUntil([this] { return socket.state() == QAbstractSocket::ConnectedState; },
                       10000)) {
            qWarning("bench_feeds: DevTools connection to %s: %s", qPrintable(url),
                     qPrintable(socket.errorString()));
            return false;
        }
        call("Runtime.enable", {});
        call("Runtime.addBinding", {{"name", "talvixApplied"}});
        const QString watch =
            QStringLiteral("(() => { const lamp = document.getElementById('lamp-onAir2');"
                           " if (!lamp || document.body.classList.contains('offline') ||"
                           "     typeof talvixApplied !== 'function') return false;"
                           " if (!window.talvixWatched) { window.talvixWatched = true;"
                           "   new MutationObserver(() => talvixApplied(JSON.stringify("
                           "     {on: lamp.classList.contains('on'), at: Date.now()})))"
                           "   .observe(lamp, {attributes: true, attributeFilter: ['class']}); }"
                           " return true; })()");
        return waitUntil(
            [&] {
                const int id = call("Runtime.evaluate", {{"expression", watch}});
                waitUntil([&] { return answers.contains(id); }, 2000);
                if (answers.value(id))
                    return true;
                spin(100);
                return false;
            },
            15000);
    }
    bool lampOn = false;
    double appliedAt = 0;

private:
    int call(const char *method, const QJsonObject &params)
    {
        const QJsonObject o{{"id", ++lastId}, {"method", method}, {"params", params}};
        socket.sendTextMessage(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)));
        return lastId;
    }
    QWebSocket socket;
    QHash<int, bool> answers;
    int lastId = 0;
};

// The web view's sender with nothing of its own: to each of `clients`
// connections, `rate` times a second, the bytes of one levels message in the
// calls the web view makes for it (is anything unsent, the frame's head, its
// payload, the flush of the corked socket), at the web view's nice value.
// Prints its port, then serves until it is ended.
int loopbackSender(int clients, int rate)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr *>(&address), length) != 0 ||
        ::listen(listener, clients) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return 1;
    std::printf("%u\n", ntohs(address.sin_port));
    std::fflush(stdout);
    std::vector<int> sockets;
    const int on = 1;
    for (int i = 0; i < clients; ++i) {
        const int fd = ::accept(listener, nullptr, nullptr);
        if (fd < 0)
            return 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        ::setsockopt(fd, IPPROTO_TCP, TCP_CORK, &on, sizeof on);
        sockets.push_back(fd);
    }
    ::setpriority(PRIO_PROCESS, 0, std::min(::getpriority(PRIO_PROCESS, 0) + 10, 19));
    const QByteArray payload =
        "{\"levels\":[-12.5,-13.1,-20,-20.4],\"time\":1797621690123,\"type\":\"levels\"}";
    const char head[2] = {'\x81', char(payload.size())};
    timespec next;
    clock_gettime(CLOCK_MONOTONIC, &next);
    for (;;) {
        next.tv_nsec += 1000000000L / rate;
        if (next.tv_nsec >= 1000000000L) {
            next.tv_nsec -= 1000000000L;
            ++next.tv_sec;
        }
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
        for (const int fd : sockets) {
            int unsent = 0;
            if (::ioctl(fd, SIOCOUTQNSD, &unsent) != 0 || unsent != 0)
                continue;
            if (::send(fd, head, sizeof head, MSG_NOSIGNAL) != sizeof head ||
                ::send(fd, payload.constData(), size_t(payload.size()), MSG_NOSIGNAL) !=
                    payload.size())
                return 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        }
    }
}

// CPU of the loopback sender for `seconds`, its clients read by plain
// sockets in this process as the WebSocket clients are; -1 when it fails.
double loopbackSenderCpu(const QString &self, int clients, int seconds)
{
    QProcess sender;
    sender.start(self, {"--loopback-sender", QString::number(clients)});
    if (!sender.waitForStarted(5000) || !sender.waitForReadyRead(5000))
        return -1;
    const quint16 port = quint16(sender.readLine().trimmed().toUInt());
    std::vector<std::unique_ptr<QTcpSocket>> sockets;
    for (int i = 0; i < clients; ++i) {
        sockets.push_back(std::make_unique<QTcpSocket>());
        QTcpSocket *socket = sockets.back().get();
        QObject::connect(socket, &QTcpSocket::readyRead, [socket] { socket->readAll(); });
        socket->connectToHost(QHostAddress::LocalHost, port);
    }
    spin(5000);
    const double before = Bench::processCpuSecondsExact(sender.processId());
    spin(seconds * 1000);
    const double after = Bench::processCpuSecondsExact(sender.processId());
    const bool served = sender.state() == QProcess::Running && before >= 0 && after >= 0;
    Bench::stopProcess(sender);
    return served ? (after - before) / seconds * 100.0 : -1;
}

// What the feeds may add, against the bare sender of their messages.
const double maxAddedPerBare = 1.7;

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 3 && std::strcmp(argv[1], "--loopback-sender") == 0)
        return loopbackSender(std::atoi(argv[2]), 25);
    QCoreApplication app(argc, argv);
    QString appPath, simPath;
    int runs = 3;
    int seconds = 30;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == "--app")
            appPath = args[++i];
        else if (args[i] == "--sim")
            simPath = args[++i];
        else if (args[i] == "--runs")
            runs = args[++i].toInt();
        else if (args[i] == "--seconds")
            seconds = args[++i].toInt();
    }
    if (appPath.isEmpty() || simPath.isEmpty())
        return 2;

    QTemporaryDir config;
    const quint16 consolePort = Bench::freeUdpPort();
    const quint16 bridgePort = Bench::freeUdpPort();
    {
        QSettings s(config.filePath("Zelmark/Talvix Meters.conf"), QSettings::IniFormat);
        Bench::setConsoleLink(s, consolePort, bridgePort);
    }

    QProcess sim;
    Bench::startProgramme(sim, simPath, consolePort, bridgePort);
    if (!sim.waitForStarted(5000))
        return 1;

    QProcess broker;
    const quint16 brokerPort = freeTcpPort();
    broker.start("mosquitto", {"-p", QString::number(brokerPort)});
    if (!broker.waitForStarted(5000) || !waitForPort(brokerPort, 5000))
        return 1;

    std::vector<double> cpuOff, cpuOn, cpuBare, latencies, pageLatencies, exitOff, exitOn;
    for (int run = 0; run < runs; ++run) {
        for (const bool feeds : {false, true}) {
            const quint16 webPort = freeTcpPort();
            QProcess bridge;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("QT_QPA_PLATFORM", "offscreen");
            env.insert("XDG_CONFIG_HOME", config.path());
            bridge.setProcessEnvironment(env);
            QStringList bridgeArgs;
            if (feeds)
                bridgeArgs << "--web"
                           << "--web-port" << QString::number(webPort) << "--mqtt"
                           << "--mqtt-host"
                           << "127.0.0.1"
                           << "--mqtt-port" << QString::number(brokerPort) << "--mqtt-levels"
                           << "200";
            bridge.start(appPath, bridgeArgs);
            if (!bridge.waitForStarted(5000))
                return 1;

            QTemporaryDir profile;
            QProcess browser, subscriber;
            std::vector<std::unique_ptr<QWebSocket>> clients;
            QJsonObject lastState;
            if (feeds) {
                if (!waitForPort(webPort, 10000))
                    return 1;
                QStringList b{"--headless=new",
                              "--disable-gpu",
                              "--disable-background-networking",
                              "--disable-component-update",
                              "--disable-sync",
                              "--no-first-run",
                              "--user-data-dir=" + profile.path(),
                              "--remote-debugging-port=0",
                              "--window-size=1280,800"};
                if (::geteuid() == 0)
                    b << "--no-sandbox";
                browser.start("chromium", b << QStringLiteral("http://127.0.0.1:%1/").arg(webPort));
                subscriber.start("mosquitto_sub",
                                 {"-h", "127.0.0.1", "-p", QString::number(brokerPort), "-t",
                                  "talvix/default/#"});
                for (int i = 0; i < 9; ++i) {
                    clients.push_back(std::make_unique<QWebSocket>());
                    if (i == 0)
                        QObject::connect(clients.back().get(), &QWebSocket::textMessageReceived,
                                         [&lastState](const QString &m) {
                                             const QJsonObject o =
                                                 QJsonDocument::fromJson(m.toUtf8()).object();
                                             if (o.value("type") == QLatin1String("state"))
                                                 lastState = o.value("state").toObject();
                                         });
                    clients.back()->open(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(webPort)));
                }
            }
            spin(5000);
            const double before = Bench::processCpuSecondsExact(bridge.processId());
            spin(seconds * 1000);
            const double after = Bench::processCpuSecondsExact(bridge.processId());
            (feeds ? cpuOn : cpuOff).push_back((after - before) / seconds * 100.0);

            if (feeds) {
                // Attached after the CPU figure, so that it costs nothing there.
                PageProbe page;
                const bool attached = page.attach(profile.path(), webPort);
                if (!attached)
                    qWarning("bench_feeds: the page cannot be watched through DevTools");
                for (int i = 0; i < 40; ++i) {
                    const bool on = i % 2 == 0;
                    const double start = Bench::nowMs();
                    const double wallStart = double(QDateTime::currentMSecsSinceEpoch());
                    sim.write(on ? "signal onair2 1\n" : "signal onair2 0\n");
                    waitUntil(
                        [&] {
                            return lastState.value("signals").toObject().value("onAir2").toBool() ==
                                   on;
                        },
                        2000);
                    latencies.push_back(Bench::nowMs() - start);
                    if (attached) {
                        waitUntil([&] { return page.lampOn == on && page.appliedAt >= wallStart; },
                                  2000);
                        // Both clocks are the system's wall clock, to the millisecond.
                        pageLatencies.push_back(page.lampOn == on ? page.appliedAt - wallStart
                                                                  : 2000.0);
                    }
                    spin(100);
                }
            }
            // The exit, with every client and the broker still connected:
            // from the signal to the process gone, the feeds' stop included.
            const double exitStart = Bench::nowMs();
            Bench::stopProcess(bridge);
            (feeds ? exitOn : exitOff).push_back(Bench::nowMs() - exitStart);
            clients.clear();
            Bench::stopProcess(browser);
            Bench::stopProcess(subscriber);
        }
        const double bare = loopbackSenderCpu(app.applicationFilePath(), 10, seconds);
        if (bare >= 0)
            cpuBare.push_back(bare);
    }
    sim.write("quit\n");
    Bench::stopProcess(sim);
    Bench::stopProcess(broker);

    Bench::reportInfo("CPU without feeds", Bench::summarise(cpuOff), "% of a core");
    Bench::reportInfo("CPU with feeds (Chromium, 9 WS clients, MQTT subscriber)",
                      Bench::summarise(cpuOn), "% of a core");
    Bench::Summary added;
    added.valid = !cpuOn.empty() && !cpuOff.empty();
    added.median = Bench::summarise(cpuOn).median - Bench::summarise(cpuOff).median;
    added.min = added.max = added.median;
    Bench::reportInfo("CPU added by the feeds", added, "% of a core");
    // The web view's 250 level messages a second, less everything but the
    // kernel's work for them: the most that any sender of them can save.
    const Bench::Summary bare = Bench::summarise(cpuBare);
    Bench::reportInfo("bare loopback sender of the same 250 messages/s", bare, "% of a core",
                      QStringLiteral("10 plain sockets read here"));
    // The kernel's part of the same messages grows with the machine's load
    // and speed as the feeds' does, so the target is their ratio, measured
    // in the same run: 0.5 % of a core added when the bare sender took 0.30 %.
    // Each run's three figures were taken within minutes of each other.
    std::vector<double> shares;
    if (cpuOn.size() == cpuOff.size() && cpuBare.size() == cpuOn.size())
        for (size_t run = 0; run < cpuOn.size(); ++run)
            if (cpuBare[run] > 0)
                shares.push_back((cpuOn[run] - cpuOff[run]) / cpuBare[run]);
    const Bench::Summary share = Bench::summarise(shares);
    Bench::report("CPU added by the feeds, per bare sender's", share, "ratio", maxAddedPerBare,
                  false,
                  QStringLiteral("%1 % against %2 % of a core")
                      .arg(added.median, 0, 'f', 3)
                      .arg(bare.median, 0, 'f', 3));
    Bench::Summary p99 = Bench::summarise(latencies);
    p99.median = Bench::percentile(latencies, 99);
    Bench::report("simulator change to WebSocket client, p99", p99, "ms", 50.0, false,
                  QStringLiteral("%1 changes").arg(latencies.size()));
    Bench::Summary pageP99 = Bench::summarise(pageLatencies);
    pageP99.median = Bench::percentile(pageLatencies, 99);
    Bench::report("simulator change applied by the page in Chromium, p99", pageP99, "ms", 50.0,
                  false, QStringLiteral("%1 changes").arg(pageLatencies.size()));
    Bench::reportInfo("exit without feeds", Bench::summarise(exitOff), "ms");
    Bench::Summary exitWorst = Bench::summarise(exitOn);
    exitWorst.median = exitWorst.max;
    Bench::report("exit with the feeds on and their clients connected, slowest", exitWorst, "ms",
                  500.0, false, QStringLiteral("%1 exits").arg(exitOn.size()));
    return 0;
}
