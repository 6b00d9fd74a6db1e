// SPDX-License-Identifier: GPL-3.0-or-later
// What the feeds cost the real program: its CPU time at 25 level reports a
// second with the web view and MQTT switched on, one headless Chromium on the
// page, nine more WebSocket clients and an MQTT subscriber, against the same
// program with the feeds off, runs taken in turn in the same run; and how
// long a simulator change takes to reach a WebSocket client.
#include "benchcommon.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebSocket>

#include <memory>

namespace {

void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

quint16 freeTcpPort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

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

void stop(QProcess &p)
{
    if (p.state() == QProcess::NotRunning)
        return;
    p.terminate();
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished(5000);
    }
}

} // namespace

int main(int argc, char *argv[])
{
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
        s.setValue("remote_host", "127.0.0.1");
        s.setValue("udp_send", consolePort);
        s.setValue("udp_recv", bridgePort);
        s.setValue("use_default_ports", false);
    }

    QProcess sim;
    sim.start(simPath,
              {"--host", "127.0.0.1", "--listen-port", QString::number(consolePort), "--send-port",
               QString::number(bridgePort), "--rate", "25", "--motion", "programme"});
    if (!sim.waitForStarted(5000))
        return 1;

    QProcess broker;
    const quint16 brokerPort = freeTcpPort();
    broker.start("mosquitto", {"-p", QString::number(brokerPort)});
    if (!broker.waitForStarted(5000) || !waitForPort(brokerPort, 5000))
        return 1;

    std::vector<double> cpuOff, cpuOn, latencies, exitOff, exitOn;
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
            const double before = Bench::processCpuSeconds(bridge.processId());
            spin(seconds * 1000);
            const double after = Bench::processCpuSeconds(bridge.processId());
            (feeds ? cpuOn : cpuOff).push_back((after - before) / seconds * 100.0);

            if (feeds) {
                for (int i = 0; i < 40; ++i) {
                    const bool on = i % 2 == 0;
                    const double start = Bench::nowMs();
                    sim.write(on ? "signal onair2 1\n" : "signal onair2 0\n");
                    while (Bench::nowMs() - start < 2000 &&
                           lastState.value("signals").toObject().value("onAir2").toBool() != on)
                        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
                    latencies.push_back(Bench::nowMs() - start);
                    spin(100);
                }
            }
            // The exit, with every client and the broker still connected:
            // from the signal to the process gone, the feeds' stop included.
            const double exitStart = Bench::nowMs();
            stop(bridge);
            (feeds ? exitOn : exitOff).push_back(Bench::nowMs() - exitStart);
            clients.clear();
            stop(browser);
            stop(subscriber);
        }
    }
    sim.write("quit\n");
    stop(sim);
    stop(broker);

    Bench::reportInfo("CPU without feeds", Bench::summarise(cpuOff), "% of a core");
    Bench::reportInfo("CPU with feeds (Chromium, 9 WS clients, MQTT subscriber)",
                      Bench::summarise(cpuOn), "% of a core");
    Bench::Summary added;
    added.valid = !cpuOn.empty() && !cpuOff.empty();
    added.median = Bench::summarise(cpuOn).median - Bench::summarise(cpuOff).median;
    added.min = added.max = added.median;
    Bench::report("CPU added by the feeds", added, "% of a core", 0.5);
    Bench::Summary p99 = Bench::summarise(latencies);
    p99.median = Bench::percentile(latencies, 99);
    Bench::report("simulator change to WebSocket client, p99", p99, "ms", 50.0, false,
                  QStringLiteral("%1 changes").arg(latencies.size()));
    Bench::reportInfo("exit without feeds", Bench::summarise(exitOff), "ms");
    Bench::Summary exitWorst = Bench::summarise(exitOn);
    exitWorst.median = exitWorst.max;
    Bench::report("exit with the feeds on and their clients connected, slowest", exitWorst, "ms",
                  500.0, false, QStringLiteral("%1 exits").arg(exitOn.size()));
    return 0;
}
