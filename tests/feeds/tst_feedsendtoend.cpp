// SPDX-License-Identifier: GPL-3.0-or-later
// The real meter bridge with its feeds on, beside the console simulator, a
// mosquitto broker and headless Chromium: what the simulator sets shows on
// the page and in the broker, link loss included, and nothing from the
// network ever reaches the console.
#include "peers.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QWebSocket>

#include <unistd.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

quint16 freeUdpPort()
{
    QUdpSocket s;
    s.bind(QHostAddress(QHostAddress::LocalHost), 0);
    return s.localPort();
}

QByteArray httpGet(quint16 port, const QByteArray &path)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(2000))
        return QByteArray();
    socket.write("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) +
                 "\r\nConnection: close\r\n\r\n");
    QByteArray data;
    while (socket.waitForReadyRead(3000))
        data += socket.readAll();
    const int split = data.indexOf("\r\n\r\n");
    return split < 0 ? QByteArray() : data.mid(split + 4);
}

bool near(QRgb a, QRgb b, int tolerance = 40)
{
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance &&
           qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}

} // namespace

class tst_FeedsEndToEnd : public QObject
{
    Q_OBJECT

private:
    QProcess simulator;
    QByteArray simulatorLog;
    QProcess program;
    QByteArray programLog;
    Broker broker;
    quint16 appPort = 0;
    quint16 consolePort = 0;
    quint16 webPort = 0;

    void command(const QByteArray &line)
    {
        simulator.write(line + '\n');
        simulator.waitForBytesWritten(1000);
    }
    void startProgram(const QStringList &args)
    {
        program.setProcessChannelMode(QProcess::MergedChannels);
        QObject::connect(&program, &QProcess::readyRead, this,
                         [this] { programLog += program.readAll(); });
        program.start(QStringLiteral(TALVIX_METERS), args);
        QVERIFY(program.waitForStarted(5000));
    }
    QJsonObject apiState()
    {
        return QJsonDocument::fromJson(httpGet(webPort, "/api/state")).object();
    }
    // The files of the feeds' module and of the libraries only it brings
    // that the program has in its memory.
    QStringList feedsMapped()
    {
        QFile maps(QStringLiteral("/proc/%1/maps").arg(program.processId()));
        if (!maps.open(QIODevice::ReadOnly))
            return {QStringLiteral("unreadable")};
        QStringList mapped;
        const QRegularExpression feeds(
            QStringLiteral("/(feeds\\.so|libmosquitto[^/]*|libssl[^/]*)$"));
        for (const QByteArray &line : maps.readAll().split('\n')) {
            const QString file = QString::fromLocal8Bit(line.mid(line.indexOf('/')));
            if (line.contains('/') && feeds.match(file).hasMatch() && !mapped.contains(file))
                mapped << file;
        }
        return mapped;
    }

    // The program's TCP sockets, listening or connected, as ss sees them.
    QStringList tcpSockets()
    {
        QProcess ss;
        ss.start(QStringLiteral("ss"), {"-H", "-t", "-a", "-n", "-p"});
        ss.waitForFinished(5000);
        QStringList mine;
        const QByteArray tag = "pid=" + QByteArray::number(program.processId()) + ",";
        for (const QByteArray &line : ss.readAllStandardOutput().split('\n'))
            if (line.contains(tag))
                mine << QString::fromUtf8(line.simplified());
        return mine;
    }
    QByteArray chromium(const QStringList &what, const QString &url)
    {
        QTemporaryDir profile;
        QStringList args{"--headless=new",
                         "--disable-gpu",
                         "--disable-background-networking",
                         "--disable-component-update",
                         "--disable-sync",
                         "--no-first-run",
                         "--hide-scrollbars",
                         "--user-data-dir=" + profile.path(),
                         "--window-size=1280,800",
                         "--virtual-time-budget=2500"};
        // The sandbox needs user namespaces that root in a container lacks.
        if (::geteuid() == 0)
            args << "--no-sandbox";
        QProcess browser;
        browser.start(QStringLiteral("chromium"), args + what + QStringList{url});
        if (!browser.waitForFinished(90000)) {
            browser.kill();
            browser.waitForFinished(5000);
        }
        return browser.readAllStandardOutput();
    }
    QImage screenshot(const QString &url)
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("page.png");
        chromium({"--screenshot=" + file}, url);
        return QImage(file);
    }
    QString pageUrl() const { return QStringLiteral("http://127.0.0.1:%1/").arg(webPort); }
    void startSimulator(const QStringList &extra)
    {
        simulatorLog.clear();
        QObject::connect(&simulator, &QProcess::readyReadStandardError, this,
                         [this] { simulatorLog += simulator.readAllStandardError(); });
        simulator.start(QStringLiteral(CONSOLE_SIM),
                        QStringList{"--host", "127.0.0.1", "--listen-port",
                                    QString::number(consolePort), "--send-port",
                                    QString::number(appPort), "--motion", "tone", "--verbose"} +
                            extra);
        QVERIFY(simulator.waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(simulatorLog.contains("listening"), 5000);
    }
    QStringList consoleCommands() const
    {
        QStringList commands;
        for (const QByteArray &line : simulatorLog.split('\n'))
            if (line.contains("request ") || line.contains("remote "))
                commands << QString::fromUtf8(line.trimmed());
        return commands;
    }

private slots:
    void init()
    {
        appPort = freeUdpPort();
        consolePort = freeUdpPort();
        webPort = freePort();
        {
            QSettings settings(QStringLiteral("Zelmark"), QStringLiteral("Talvix Meters"));
            settings.clear();
            settings.setValue("remote_host", "127.0.0.1");
            settings.setValue("udp_send", consolePort);
            settings.setValue("udp_recv", appPort);
        }
        programLog.clear();
        startSimulator({});
    }

    void cleanup()
    {
        for (QProcess *p : {&program, &simulator}) {
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(5000)) {
                    p->kill();
                    p->waitForFinished(5000);
                }
            }
            p->disconnect();
        }
        broker.kill();
    }

    // Switched off, as by default, nothing listens and nothing connects;
    // switched on, the web view listens and MQTT connects.
    void offByDefault()
    {
        startProgram({});
        QTRY_VERIFY_WITH_TIMEOUT(consoleCommands().size() >= 5, 10000);
        QTest::qWait(500);
        QCOMPARE(tcpSockets(), QStringList());
        // Nor is anything of the feeds loaded.
        QCOMPARE(feedsMapped(), QStringList());
        program.terminate();
        QVERIFY(program.waitForFinished(10000));

        QVERIFY(broker.start());
        startProgram({"--web", "--web-port", QString::number(webPort), "--mqtt", "--mqtt-host",
                      "127.0.0.1", "--mqtt-port", QString::number(broker.port)});
        QTRY_VERIFY_WITH_TIMEOUT(tcpSockets().filter("LISTEN").size() == 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(
            tcpSockets().filter("ESTAB").filter(":" + QString::number(broker.port)).size() == 1,
            10000);
        QVERIFY2(tcpSockets().filter("LISTEN").constFirst().contains(
                     QStringLiteral("127.0.0.1:%1").arg(webPort)),
                 qPrintable(tcpSockets().join('\n')));
        QCOMPARE(feedsMapped().size(), 3);
    }

    // What the simulator sets reaches the page, in its DOM and on screen, and
    // the broker; so does the lost link.
    void pageAndBroker()
    {
        QVERIFY(broker.start());
        Subscriber sub;
        QVERIFY(sub.start(broker.port, QStringLiteral("test/e2e/#")));
        startProgram({"--web", "--web-port", QString::number(webPort), "--mqtt", "--mqtt-host",
                      "127.0.0.1", "--mqtt-port", QString::number(broker.port), "--mqtt-prefix",
                      "test/e2e"});
        QTRY_VERIFY2_WITH_TIMEOUT(apiState().value("online").toBool(), programLog.constData(),
                                  10000);
        for (const char *line :
             {"module 1 colour 1 2 0", "module 3 colour 1 2 0", "module 3 alt 1", "module 1 on 1",
              "module 3 on 1", "source 3 1", "signal onair1 1", "signal crmmute 1"})
            command(line);
        QTRY_VERIFY_WITH_TIMEOUT(apiState().value("signals").toObject().value("crmMute").toBool(),
                                 5000);

        const QByteArray dom = chromium({"--dump-dom"}, pageUrl());
        QVERIFY2(dom.contains("class=\"lamp on\" id=\"lamp-onAir1\""), dom.left(3000).constData());
        QVERIFY(dom.contains("class=\"lamp on\" id=\"lamp-crmMute\""));
        QVERIFY(dom.contains("class=\"lamp\" id=\"lamp-onAir2\""));
        QVERIFY(dom.contains("id=\"module-1\" data-colour=\"red\""));
        QVERIFY(dom.contains("id=\"module-3\" data-colour=\"green\""));
        QVERIFY(dom.contains("<div class=\"caption\">USB</div>"));
        QVERIFY(!dom.contains("<body class=\"offline\""));

        QImage shot = screenshot(pageUrl());
        if (!qEnvironmentVariableIsEmpty("FEEDS_SCREENSHOTS"))
            shot.save(qEnvironmentVariable("FEEDS_SCREENSHOTS") + "/online.png");
        QCOMPARE(shot.size(), QSize(1280, 800));
        const QRgb red = qRgb(224, 36, 42);
        const QRgb green = qRgb(34, 177, 76);
        const QRgb grey = qRgb(74, 79, 87);
        QVERIFY2(near(shot.pixel(775, 135), red), "on air 1 lit");
        QVERIFY2(!near(shot.pixel(775, 212), red), "on air 2 dark");
        QVERIFY2(near(shot.pixel(60, 660), red), "module 1 red");
        QVERIFY2(near(shot.pixel(260, 660), grey), "module 2 grey");
        QVERIFY2(near(shot.pixel(470, 660), green), "module 3 green (second state)");

        QTRY_COMPARE(sub.value("test/e2e/link"), QByteArray("online"));
        QTRY_COMPARE(sub.value("test/e2e/signal/on_air_1"), QByteArray("on"));
        QTRY_COMPARE(sub.value("test/e2e/module/3/colour"), QByteArray("green"));
        QTRY_COMPARE(sub.value("test/e2e/module/3/caption"), QByteArray("USB"));

        command("levels stop");
        QTRY_VERIFY_WITH_TIMEOUT(!apiState().value("online").toBool(), 5000);
        QTRY_COMPARE(sub.value("test/e2e/link"), QByteArray("offline"));
        // The lamps' topics go out after the link's, each as its own message:
        // under load the subscriber may hold the link's and not yet the lamp's.
        QTRY_COMPARE(sub.value("test/e2e/signal/on_air_1"), QByteArray("off"));
        const QByteArray offline = chromium({"--dump-dom"}, pageUrl());
        QVERIFY(offline.contains("<body class=\"offline\""));
        QVERIFY(offline.contains("class=\"lamp\" id=\"lamp-onAir1\""));
        shot = screenshot(pageUrl());
        if (!qEnvironmentVariableIsEmpty("FEEDS_SCREENSHOTS"))
            shot.save(qEnvironmentVariable("FEEDS_SCREENSHOTS") + "/offline.png");
        QVERIFY2(near(shot.pixel(640, 400), qRgb(176, 0, 0)), "no-console banner");
        QVERIFY2(!near(shot.pixel(775, 135), red), "on air 1 dark");
    }

    // The feed at connect and as it changes, to a WebSocket client.
    void webSocketFeed()
    {
        startProgram({"--web", "--web-port", QString::number(webPort)});
        QTRY_VERIFY2_WITH_TIMEOUT(apiState().value("online").toBool(), programLog.constData(),
                                  10000);
        QWebSocket ws;
        QList<QJsonObject> messages;
        connect(&ws, &QWebSocket::textMessageReceived, this, [&](const QString &m) {
            messages << QJsonDocument::fromJson(m.toUtf8()).object();
        });
        ws.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(webPort)));
        QTRY_VERIFY(!messages.isEmpty());
        QCOMPARE(messages.first().value("type").toString(), QStringLiteral("state"));
        // The simulator's line-up tone at -9 dB, as the console reports it.
        QCOMPARE(messages.first().value("state").toObject().value("levels").toArray().at(0),
                 QJsonValue(-9.0));
        command("levels -10 -12 -20 -22");
        QTRY_VERIFY(std::any_of(messages.begin(), messages.end(), [](const QJsonObject &m) {
            return m.value("type") == QStringLiteral("levels") &&
                   m.value("levels").toArray() == QJsonArray{-10, -12, -20, -22};
        }));
        command("signal onair2 1");
        QTRY_VERIFY(std::any_of(messages.begin(), messages.end(), [](const QJsonObject &m) {
            return m.value("state").toObject().value("signals").toObject().value("onAir2") == true;
        }));
    }

    // The levels go out held at the floor and kept above the scale, and at
    // the floor after a loss. The page shows the lamps as the feed sends
    // them: the telephone outlasts the link, in the window as on the page.
    void levelsAndLampsAsFed()
    {
        startProgram({"--web", "--web-port", QString::number(webPort)});
        QTRY_VERIFY2_WITH_TIMEOUT(apiState().value("online").toBool(), programLog.constData(),
                                  10000);
        command("signal phone 1");
        command("levels -60 -100 10 3.04");
        QTRY_COMPARE_WITH_TIMEOUT(apiState().value("levels").toArray(),
                                  (QJsonArray{-50, -50, 10, 3}), 5000);
        command("levels stop");
        QTRY_VERIFY_WITH_TIMEOUT(!apiState().value("online").toBool(), 5000);
        const QJsonObject offline = apiState();
        QCOMPARE(offline.value("levels").toArray(), (QJsonArray{-50, -50, -50, -50}));
        QCOMPARE(offline.value("signals").toObject().value("telephone").toBool(), true);
        const QByteArray dom = chromium({"--dump-dom"}, pageUrl());
        QVERIFY(dom.contains("<body class=\"offline\""));
        QVERIFY2(dom.contains("class=\"lamp on\" id=\"lamp-telephone\""),
                 dom.left(3000).constData());
    }

    // A foreign name that resolves to this machine (DNS rebinding, here by
    // Chromium's own rule, asking no name server) gets no page; a name the
    // operator lists does.
    void rebindingRefused()
    {
        startProgram(
            {"--web", "--web-port", QString::number(webPort), "--web-hosts", "studio.example"});
        QTRY_VERIFY2_WITH_TIMEOUT(apiState().value("online").toBool(), programLog.constData(),
                                  10000);
        const QString rules = QStringLiteral(
            "--host-resolver-rules=MAP evil.example 127.0.0.1, MAP studio.example 127.0.0.1");
        const QByteArray foreign =
            chromium({rules, "--dump-dom"}, QStringLiteral("http://evil.example:%1/").arg(webPort));
        QVERIFY2(foreign.contains("Host not accepted"), foreign.left(2000).constData());
        QVERIFY(!foreign.contains("lamp-onAir1"));
        const QByteArray listed = chromium(
            {rules, "--dump-dom"}, QStringLiteral("http://studio.example:%1/").arg(webPort));
        QVERIFY2(listed.contains("id=\"lamp-onAir1\""), listed.left(2000).constData());
        QVERIFY(!listed.contains("<body class=\"offline\""));
    }

    // A page over the client limit says so, not that the program is away.
    void pageOverTheClientLimit()
    {
        startProgram({"--web", "--web-port", QString::number(webPort), "--web-clients", "1"});
        QTRY_VERIFY2_WITH_TIMEOUT(apiState().value("online").toBool(), programLog.constData(),
                                  10000);
        QWebSocket ws;
        ws.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(webPort)));
        QTRY_COMPARE(ws.state(), QAbstractSocket::ConnectedState);
        const QByteArray dom = chromium({"--dump-dom"}, pageUrl());
        QVERIFY2(dom.contains("Too many viewers at once."), dom.left(3000).constData());
    }

    void steadyTone_data()
    {
        QTest::addColumn<int>("reportsPerSecond");
        QTest::addColumn<int>("expectedPerSecond");
        QTest::newRow("10 reports a second") << 10 << 10;
        QTest::newRow("50 reports a second, capped") << 50 << 25;
    }

    // A steady tone leaves every bar at rest, so the window draws no frames;
    // the levels still reach a client as the console reports them, at most
    // 25 times a second.
    void steadyTone()
    {
        QFETCH(int, reportsPerSecond);
        QFETCH(int, expectedPerSecond);
        simulator.terminate();
        QVERIFY(simulator.waitForFinished(5000));
        simulator.disconnect();
        startSimulator({"--rate", QString::number(reportsPerSecond)});
        startProgram({"--web", "--web-port", QString::number(webPort)});
        QTRY_VERIFY2_WITH_TIMEOUT(apiState().value("online").toBool(), programLog.constData(),
                                  10000);
        // Long enough for the bars to have risen to the tone and come to rest.
        QTest::qWait(500);

        QWebSocket ws;
        QList<double> sentAt;
        connect(&ws, &QWebSocket::textMessageReceived, this, [&](const QString &m) {
            const QJsonObject o = QJsonDocument::fromJson(m.toUtf8()).object();
            if (o.value("type") == QStringLiteral("levels") &&
                o.value("levels").toArray().at(0) == QJsonValue(-9.0))
                sentAt << o.value("time").toDouble();
        });
        ws.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(webPort)));
        QTRY_COMPARE(ws.state(), QAbstractSocket::ConnectedState);
        QTRY_VERIFY_WITH_TIMEOUT(sentAt.size() >= 2 * expectedPerSecond, 10000);
        const double seconds = (sentAt.last() - sentAt.first()) / 1000.0;
        const double rate = (sentAt.size() - 1) / seconds;
        // The server's own clock says when each went: a loaded machine may
        // deliver two at once, but never sends them closer than the cap.
        double closest = 1e9;
        for (int i = 1; i < sentAt.size(); ++i)
            closest = std::min(closest, sentAt[i] - sentAt[i - 1]);
        QVERIFY2(closest >= 39, qPrintable(QString::number(closest)));
        QVERIFY2(rate > expectedPerSecond * 0.6 && rate < expectedPerSecond * 1.05,
                 qPrintable(QString::number(rate)));
    }

    // Whatever arrives over the network, the console hears only the window's
    // own requests.
    void nothingReachesTheConsole()
    {
        startProgram({"--web", "--web-port", QString::number(webPort)});
        QTRY_VERIFY2_WITH_TIMEOUT(apiState().value("online").toBool(), programLog.constData(),
                                  10000);
        QTest::qWait(300);
        const QStringList before = consoleCommands();
        QVERIFY(!before.isEmpty());

        QWebSocket ws;
        ws.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(webPort)));
        QTRY_COMPARE(ws.state(), QAbstractSocket::ConnectedState);
        for (const char *text : {"{\"type\":\"remote_on\",\"module\":1}", "non-stop",
                                 "{\"request\":96}", "remote on 1"})
            ws.sendTextMessage(QLatin1String(text));
        ws.sendBinaryMessage(QByteArray("\x00\x00\x00\x60", 4));
        for (const char *request : {"POST /api/remote_on HTTP/1.1\r\nContent-Length: 1\r\n\r\n1",
                                    "PUT /api/state HTTP/1.1\r\nContent-Length: 2\r\n\r\n{}",
                                    "GET /api/state?remote_on=1&non_stop=1 HTTP/1.1\r\n\r\n"}) {
            QTcpSocket s;
            s.connectToHost(QHostAddress::LocalHost, webPort);
            QVERIFY(s.waitForConnected(2000));
            s.write(request);
            s.waitForReadyRead(2000);
        }
        QTest::qWait(1000);
        QCOMPARE(consoleCommands(), before);
        QVERIFY(!simulatorLog.contains("remote"));
    }

    // Clients that hold a connection open, a browser's feed and requests that
    // never end, do not hold up the exit, nor with it the instance lock.
    void exitWithClientsConnected()
    {
        startProgram({"--web", "--web-port", QString::number(webPort)});
        QTRY_VERIFY2_WITH_TIMEOUT(apiState().value("online").toBool(), programLog.constData(),
                                  10000);
        QWebSocket ws;
        ws.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(webPort)));
        QTRY_COMPARE(ws.state(), QAbstractSocket::ConnectedState);
        // Opened over two seconds, so that whatever the phase of the server's
        // 2-s polls, one of them would hold the exit up for nearly as long.
        std::vector<std::unique_ptr<QTcpSocket>> idle;
        for (int i = 0; i < 10; ++i) {
            idle.push_back(std::make_unique<QTcpSocket>());
            idle.back()->connectToHost(QHostAddress::LocalHost, webPort);
            QVERIFY(idle.back()->waitForConnected(2000));
            idle.back()->write("GET /api/state HTTP/1.1\r\n");
            QTest::qWait(200);
        }
        QElapsedTimer exiting;
        exiting.start();
        program.terminate();
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        // About 0.1 s here; the idle requests held it up to 2 s.
        QVERIFY2(exiting.elapsed() < 1200, qPrintable(QString::number(exiting.elapsed())));
        // The lock is free again at once.
        startProgram({"--web", "--web-port", QString::number(webPort)});
        QTRY_VERIFY2_WITH_TIMEOUT(apiState().value("online").toBool(), programLog.constData(),
                                  10000);
    }

    void lastWill_data()
    {
        QTest::addColumn<bool>("killed");
        QTest::newRow("killed: the broker's last will") << true;
        QTest::newRow("stopped: its own last word") << false;
    }

    // Killed without a word, the program leaves its last will; stopped, it
    // says so itself before it goes, with web clients still connected.
    void lastWill()
    {
        QFETCH(bool, killed);
        QVERIFY(broker.start());
        Subscriber sub;
        QVERIFY(sub.start(broker.port, QStringLiteral("talvix/default/link")));
        startProgram({"--mqtt", "--mqtt-host", "127.0.0.1", "--mqtt-port",
                      QString::number(broker.port), "--web", "--web-port",
                      QString::number(webPort)});
        QTRY_COMPARE_WITH_TIMEOUT(sub.value("talvix/default/link"), QByteArray("online"), 10000);
        QWebSocket ws;
        ws.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(webPort)));
        QTRY_COMPARE(ws.state(), QAbstractSocket::ConnectedState);
        if (killed)
            program.kill();
        else
            program.terminate();
        QVERIFY(program.waitForFinished(5000));
        QCOMPARE(program.exitStatus(), killed ? QProcess::CrashExit : QProcess::NormalExit);
        QTRY_COMPARE(ws.state(), QAbstractSocket::UnconnectedState);
        QTRY_COMPARE_WITH_TIMEOUT(sub.value("talvix/default/link"), QByteArray("offline"), 10000);
    }
};

QTEST_GUILESS_MAIN(tst_FeedsEndToEnd)
#include "tst_feedsendtoend.moc"
