// SPDX-License-Identifier: GPL-3.0-or-later
#include "feedjson.h"
#include "webserver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <QWebSocket>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <thread>

#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Feeds;

namespace {

struct Reply
{
    int status = 0;
    QByteArray headers;
    QByteArray body;
};

// One request over a plain socket, read until the server closes.
Reply rawRequest(quint16 port, const QByteArray &request)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!socket.waitForConnected(5000))
        return {};
    socket.write(request);
    QByteArray data;
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(5000))
        data += socket.readAll();
    data += socket.readAll();
    Reply r;
    const int split = data.indexOf("\r\n\r\n");
    r.headers = data.left(split);
    r.body = split < 0 ? QByteArray() : data.mid(split + 4);
    const QList<QByteArray> first = data.left(data.indexOf("\r\n")).split(' ');
    r.status = first.size() > 1 ? first[1].toInt() : 0;
    return r;
}

// The status of a handshake's answer, without waiting for the connection to
// end: an accepted one stays open.
int handshakeStatus(quint16 port, const QByteArray &request)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!socket.waitForConnected(5000))
        return 0;
    socket.write(request);
    QByteArray data;
    while (!data.contains("\r\n") && socket.waitForReadyRead(5000))
        data += socket.readAll();
    const QList<QByteArray> first = data.left(data.indexOf("\r\n")).split(' ');
    return first.size() > 1 ? first[1].toInt() : 0;
}

Reply get(quint16 port, const QByteArray &path, const QByteArray &extraHeaders = QByteArray())
{
    return rawRequest(port, "GET " + path +
                                " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) +
                                "\r\n" + extraHeaders + "Connection: close\r\n\r\n");
}

State sampleState()
{
    State s;
    s.online = true;
    s.lamps[OnAir1Lamp] = true;
    s.modules[2].on = true;
    s.modules[2].colours = {1, 2, 0};
    s.modules[2].caption = QStringLiteral("USB");
    return s;
}

// A WebSocket client that keeps every message it gets.
struct WsClient
{
    QWebSocket socket;
    QList<QJsonObject> messages;

    WsClient()
    {
        QObject::connect(&socket, &QWebSocket::textMessageReceived, [this](const QString &m) {
            messages << QJsonDocument::fromJson(m.toUtf8()).object();
        });
    }
    void open(quint16 port, const QString &query = QString())
    {
        socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws%2").arg(port).arg(query)));
    }
    int count(const char *type) const
    {
        int n = 0;
        for (const QJsonObject &m : messages)
            n += m.value(QLatin1String("type")).toString() == QLatin1String(type);
        return n;
    }
    QJsonObject last(const char *type) const
    {
        for (int i = messages.size() - 1; i >= 0; --i)
            if (messages[i].value(QLatin1String("type")).toString() == QLatin1String(type))
                return messages[i];
        return {};
    }
};

// A handshake by hand, for frames that no well-behaved client would send.
QByteArray handshake(quint16 port, const QByteArray &extra = QByteArray())
{
    return "GET /ws HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) +
           "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
           "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n" +
           extra + "\r\n";
}

QByteArray maskedFrame(quint8 first, const QByteArray &payload)
{
    QByteArray f;
    f.append(char(first));
    const quint64 n = quint64(payload.size());
    if (n < 126) {
        f.append(char(0x80 | n));
    } else if (n < 65536) {
        f.append(char(0x80 | 126));
        f.append(char(n >> 8));
        f.append(char(n & 0xff));
    } else {
        f.append(char(0x80 | 127));
        for (int i = 7; i >= 0; --i)
            f.append(char((n >> (8 * i)) & 0xff));
    }
    const char mask[4] = {1, 2, 3, 4};
    f.append(mask, 4);
    for (quint64 i = 0; i < n; ++i)
        f.append(char(payload[int(i)] ^ mask[i % 4]));
    return f;
}

// Each thread of this process and its nice value, from /proc.
std::map<QString, int> threadNiceValues()
{
    std::map<QString, int> nice;
    for (const QString &tid :
         QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(tid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // The name in parentheses may hold spaces; the fields after it do not.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 16)
            nice[tid] = fields.at(16).toInt();
    }
    return nice;
}

// Segments with data that a socket has received.
quint32 dataSegmentsIn(const QTcpSocket &socket)
{
    tcp_info info{};
    socklen_t length = sizeof info;
    if (getsockopt(int(socket.socketDescriptor()), IPPROTO_TCP, TCP_INFO, &info, &length) != 0)
        return 0;
    return info.tcpi_data_segs_in;
}

} // namespace

class tst_WebServer : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<WebServer> server;
    quint16 start(const QByteArray &token = QByteArray(), int maxClients = 16)
    {
        server = std::make_unique<WebServer>();
        WebServer::Options o;
        o.port = 0;
        o.token = token;
        o.maxClients = maxClients;
        o.page = "<!doctype html><title>feed</title>";
        QString error;
        if (!server->start(o, &error))
            qWarning() << error;
        return server->port();
    }
    // The server still answers a plain request, after whatever came before.
    void checkAlive(quint16 port)
    {
        const Reply r = get(port, "/api/state");
        QCOMPARE(r.status, 200);
        QVERIFY(QJsonDocument::fromJson(r.body).isObject());
    }

private slots:
    void cleanup() { server.reset(); }

    // A flood of requests competes with the window for the CPU: every thread
    // the web view starts runs at a lower priority than the one starting it.
    void threadsGiveWayToTheWindow()
    {
        const std::map<QString, int> before = threadNiceValues();
        const int own = before.at(QString::number(gettid()));
        const quint16 port = start();
        QWebSocket client;
        client.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(port)));
        QTRY_COMPARE(client.state(), QAbstractSocket::ConnectedState);
        int started = 0;
        for (const auto &[tid, nice] : threadNiceValues()) {
            if (before.count(tid))
                continue;
            ++started;
            QCOMPARE(nice, std::min(own + 10, 19));
        }
        // civetweb's master and workers and the sender, at the least.
        QVERIFY2(started >= 3, qPrintable(QString::number(started)));
    }

    void servesPageAndState()
    {
        const quint16 port = start();
        QVERIFY(port != 0);
        server->publishState(sampleState());
        server->publishLevels({-10, -12, -20, -22});

        const Reply page = get(port, "/");
        QCOMPARE(page.status, 200);
        QVERIFY(page.headers.contains("Content-Type: text/html"));
        QVERIFY(page.headers.contains("Content-Security-Policy"));
        QCOMPARE(page.body, QByteArray("<!doctype html><title>feed</title>"));

        const Reply state = get(port, "/api/state");
        QCOMPARE(state.status, 200);
        // Another site's script must not read the state through the browser.
        QVERIFY(!state.headers.contains("Access-Control-Allow-Origin"));
        const QJsonObject o = QJsonDocument::fromJson(state.body).object();
        QCOMPARE(o.value("schema").toInt(), schemaVersion);
        QCOMPARE(o.value("online").toBool(), true);
        QCOMPARE(o.value("signals").toObject().value("onAir1").toBool(), true);
        QCOMPARE(o.value("signals").toObject().value("onAir2").toBool(), false);
        const QJsonObject m3 = o.value("modules").toArray().at(2).toObject();
        QCOMPARE(m3.value("colour").toString(), QStringLiteral("red"));
        QCOMPARE(m3.value("caption").toString(), QStringLiteral("USB"));
        QCOMPARE(o.value("levels").toArray(), (QJsonArray{-10, -12, -20, -22}));
    }

    void requests_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");
        QTest::newRow("unknown path") << QByteArray("GET /etc/passwd HTTP/1.1\r\n\r\n") << 404;
        QTest::newRow("climbing path")
            << QByteArray("GET /../../etc/passwd HTTP/1.1\r\n\r\n") << 404;
        QTest::newRow("post") << QByteArray(
                                     "POST /api/state HTTP/1.1\r\nContent-Length: 2\r\n\r\n{}")
                              << 405;
        QTest::newRow("put") << QByteArray("PUT / HTTP/1.1\r\nContent-Length: 0\r\n\r\n") << 405;
        QTest::newRow("trace") << QByteArray("TRACE / HTTP/1.1\r\n\r\n") << 405;
        // Its body never comes: the answer does not wait for it.
        QTest::newRow("post, body announced")
            << QByteArray("POST /api/state HTTP/1.1\r\nContent-Length: 100000000\r\n\r\n") << 405;
        QTest::newRow("garbage") << QByteArray("\x01\x02\xff\xfe garbage\r\n\r\n") << -1;
        QTest::newRow("no version") << QByteArray("GET /\r\n\r\n") << -1;
        QTest::newRow("huge header")
            << QByteArray("GET / HTTP/1.1\r\nX-A: " + QByteArray(100000, 'a') + "\r\n\r\n") << -1;
        QTest::newRow("cut short") << QByteArray("GET / HT") << -1;
    }

    // Bad requests get an error or a closed connection, never the state, and
    // leave the server serving.
    void requests()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        const quint16 port = start();
        QElapsedTimer answered;
        answered.start();
        const Reply r = rawRequest(port, request);
        // Well before the 3-s request timeout, which each of these would
        // otherwise wait for (twice over for a body never read).
        if (status > 0)
            QVERIFY2(answered.elapsed() < 2500, qPrintable(QString::number(answered.elapsed())));
        if (status > 0)
            QCOMPARE(r.status, status);
        else
            QVERIFY(r.status != 200);
        checkAlive(port);
    }

    void token_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("headers");
        QTest::addColumn<int>("status");
        QTest::newRow("page, none") << QByteArray("/") << QByteArray() << 401;
        QTest::newRow("state, none") << QByteArray("/api/state") << QByteArray() << 401;
        QTest::newRow("state, wrong")
            << QByteArray("/api/state?token=s3cret-") << QByteArray() << 401;
        QTest::newRow("state, prefix")
            << QByteArray("/api/state?token=s3cre") << QByteArray() << 401;
        QTest::newRow("state, wrong header")
            << QByteArray("/api/state") << QByteArray("Authorization: Bearer nope\r\n") << 401;
        QTest::newRow("state, scheme in lower case")
            << QByteArray("/api/state") << QByteArray("Authorization: bearer s3cret\r\n") << 200;
        QTest::newRow("unknown path, none") << QByteArray("/secret") << QByteArray() << 401;
        QTest::newRow("unknown path, right")
            << QByteArray("/secret?token=s3cret") << QByteArray() << 404;
        QTest::newRow("page, in URL") << QByteArray("/?token=s3cret") << QByteArray() << 200;
        QTest::newRow("state, in URL")
            << QByteArray("/api/state?token=s3cret") << QByteArray() << 200;
        QTest::newRow("state, header")
            << QByteArray("/api/state") << QByteArray("Authorization: Bearer s3cret\r\n") << 200;
    }

    void token()
    {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, headers);
        QFETCH(int, status);
        const quint16 port = start("s3cret");
        const Reply r = get(port, path, headers);
        QCOMPARE(r.status, status);
        if (status != 200)
            QVERIFY(!r.body.contains("schema"));
        if (status == 401)
            QCOMPARE(r.body, QByteArray("Access token missing or wrong\n"));
    }

    void tokenCompare_data()
    {
        QTest::addColumn<QByteArray>("given");
        QTest::addColumn<bool>("match");
        QTest::newRow("same") << QByteArray("abc") << true;
        QTest::newRow("longer") << QByteArray("abcd") << false;
        QTest::newRow("shorter") << QByteArray("ab") << false;
        QTest::newRow("last differs") << QByteArray("abd") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }

    void tokenCompare()
    {
        QFETCH(QByteArray, given);
        QFETCH(bool, match);
        QCOMPARE(tokenMatches(given, "abc"), match);
    }

    void webSocketToken_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("none") << QString() << false;
        QTest::newRow("wrong") << QStringLiteral("?token=x") << false;
        QTest::newRow("right") << QStringLiteral("?token=s3cret") << true;
    }

    void webSocketToken()
    {
        QFETCH(QString, query);
        QFETCH(bool, accepted);
        const quint16 port = start("s3cret");
        WsClient c;
        QSignalSpy connected(&c.socket, &QWebSocket::connected);
        QSignalSpy disconnected(&c.socket, &QWebSocket::disconnected);
        c.open(port, query);
        if (accepted) {
            QTRY_COMPARE(c.count("state"), 1);
        } else {
            QTRY_COMPARE(disconnected.count(), 1);
            QCOMPARE(connected.count(), 0);
            QCOMPARE(c.messages.size(), 0);
        }
        // A client that reads the handshake's status learns why.
        const Reply r = rawRequest(port, "GET /ws" + query.toUtf8() +
                                             handshake(port).mid(int(strlen("GET /ws"))));
        QCOMPARE(r.status, accepted ? 101 : 401);
    }

    void host_data()
    {
        QTest::addColumn<QByteArray>("host");
        QTest::addColumn<bool>("accepted");
        // PORT stands for the port served.
        QTest::newRow("IPv4 literal") << QByteArray("127.0.0.1:PORT") << true;
        QTest::newRow("another IPv4 literal") << QByteArray("10.1.2.3:PORT") << true;
        QTest::newRow("IPv6 literal") << QByteArray("[::1]:PORT") << true;
        QTest::newRow("localhost, serving loopback") << QByteArray("localhost:PORT") << true;
        QTest::newRow("localhost in capitals") << QByteArray("LocalHost:PORT") << true;
        QTest::newRow("listed name") << QByteArray("studio.example:PORT") << true;
        QTest::newRow("this machine's name") << QByteArray("HOSTNAME:PORT") << true;
        QTest::newRow("foreign name") << QByteArray("evil.example:PORT") << false;
        QTest::newRow("listed name with a dot more") << QByteArray("studio.example.:PORT") << false;
        QTest::newRow("listed name, another port") << QByteArray("studio.example:1") << false;
        QTest::newRow("literal, another port") << QByteArray("127.0.0.1:1") << false;
        QTest::newRow("literal, no port") << QByteArray("127.0.0.1") << false;
        QTest::newRow("user info") << QByteArray("studio.example@evil.example:PORT") << false;
    }

    // A page that another site's name leads to (DNS rebinding) is refused by
    // its Host, for the page, the state and the feed; no name is looked up.
    void host()
    {
        QFETCH(QByteArray, host);
        QFETCH(bool, accepted);
        server = std::make_unique<WebServer>();
        WebServer::Options o;
        o.hosts = QStringList{QStringLiteral("studio.example")};
        o.page = "page";
        QVERIFY(server->start(o, nullptr));
        const quint16 port = server->port();
        char own[256] = {0};
        gethostname(own, sizeof own - 1);
        host.replace("PORT", QByteArray::number(port)).replace("HOSTNAME", own);
        for (const QByteArray path : {"/", "/api/state"}) {
            const Reply r = rawRequest(port, "GET " + path + " HTTP/1.1\r\nHost: " + host +
                                                 "\r\nConnection: close\r\n\r\n");
            QCOMPARE(r.status, accepted ? 200 : 403);
        }
        QByteArray ws = handshake(port);
        ws.replace("Host: 127.0.0.1:" + QByteArray::number(port), "Host: " + host);
        QCOMPARE(handshakeStatus(port, ws), accepted ? 101 : 403);
    }

    void foreignOrigin()
    {
        const quint16 port = start();
        const Reply r = rawRequest(port, handshake(port, "Origin: http://elsewhere.example\r\n"));
        QCOMPARE(r.status, 403);
        // The page is never served over TLS.
        const Reply tls =
            rawRequest(port, handshake(port, QByteArray("Origin: https://127.0.0.1:") +
                                                 QByteArray::number(port) + "\r\n"));
        QCOMPARE(tls.status, 403);
        const Reply own = rawRequest(port, handshake(port, QByteArray("Origin: http://127.0.0.1:") +
                                                               QByteArray::number(port) + "\r\n"));
        QCOMPARE(own.status, 101);
    }

    // The snapshot at connect, then each change; a burst of level reports
    // arrives thinned to the client's rate, ending on the newest.
    void feed()
    {
        const quint16 port = start();
        server->publishState(sampleState());
        WsClient c;
        c.open(port);
        QTRY_COMPARE(c.count("state"), 1);
        QCOMPARE(c.messages[0].value("state").toObject().value("online").toBool(), true);
        QTRY_COMPARE(server->clientCount(), 1);

        State next = sampleState();
        next.lamps[MicOnLamp] = true;
        next.micSince = 1234567;
        server->publishState(next);
        QTRY_COMPARE(c.count("state"), 2);
        const QJsonObject s = c.last("state").value("state").toObject();
        QCOMPARE(s.value("signals").toObject().value("micOn").toBool(), true);
        QCOMPARE(s.value("mic").toObject().value("since").toDouble(), 1234567.0);

        for (int i = 0; i < 100; ++i)
            server->publishLevels({-40.0 + i * 0.1, -30, -20, -10});
        QTRY_COMPARE(c.last("levels").value("levels").toArray().at(0).toDouble(), -30.1);
        // Sent within a few of the 40 ms slots, not one message per report.
        QVERIFY2(c.count("levels") <= 5, QByteArray::number(c.count("levels")));
    }

    // civetweb writes a frame's header apart from its payload; each message
    // must still reach the client as one segment, as two cost the sender and
    // the client nearly twice the work.
    void oneSegmentEach()
    {
        const quint16 port = start();
        QTcpSocket raw;
        raw.connectToHost(QStringLiteral("127.0.0.1"), port);
        QVERIFY(raw.waitForConnected(5000));
        raw.write(handshake(port));
        QByteArray got;
        QTRY_VERIFY((got += raw.readAll()).contains("\"type\":\"state\""));
        const quint32 before = dataSegmentsIn(raw);
        QVERIFY(before > 0);
        State s = sampleState();
        const int messages = 20;
        QElapsedTimer sending;
        sending.start();
        for (int i = 0; i < messages; ++i) {
            // Each waits for the one before, so none can share its segment.
            const QByteArray mark = QByteArray::number(-40.0 + i);
            if (i % 2 == 0) {
                s.micSince = 1000 + i;
                server->publishState(s);
                QTRY_VERIFY(
                    (got += raw.readAll()).contains("\"since\":" + QByteArray::number(1000 + i)));
            } else {
                server->publishLevels({-40.0 + i, -30, -20, -10});
                QTRY_VERIFY((got += raw.readAll()).contains("[" + mark + ","));
            }
        }
        QCOMPARE(dataSegmentsIn(raw) - before, quint32(messages));
        // At once, too: none waited for the kernel to give up on a cork
        // (200 ms each), though half of them wait for their 40 ms slot.
        QVERIFY2(sending.elapsed() < 3000, qPrintable(QString::number(sending.elapsed())));
    }

    void clientLimit()
    {
        const quint16 port = start(QByteArray(), 2);
        WsClient a, b, c;
        a.open(port);
        b.open(port);
        QTRY_COMPARE(server->clientCount(), 2);
        QSignalSpy refused(&c.socket, &QWebSocket::disconnected);
        c.open(port);
        QTRY_COMPARE(refused.count(), 1);
        QCOMPARE(c.messages.size(), 0);
        // Let in and closed at once, so that a browser learns why: 1013, "try
        // again later" (a code that Qt's WebSocket does not know, hence by hand).
        QTcpSocket raw;
        raw.connectToHost(QStringLiteral("127.0.0.1"), port);
        QVERIFY(raw.waitForConnected(5000));
        raw.write(handshake(port));
        QByteArray got;
        QTRY_VERIFY(raw.state() != QAbstractSocket::ConnectedState ||
                    (got += raw.readAll()).contains("clients"));
        got += raw.readAll();
        QVERIFY2(got.startsWith("HTTP/1.1 101"), got.constData());
        QVERIFY2(got.endsWith(QByteArray("\x88\x12\x03\xf5Too many clients", 20)),
                 got.toHex().constData());
        QCOMPARE(server->clientCount(), 2);
        a.socket.close();
        QTRY_COMPARE(server->clientCount(), 1);
        WsClient d;
        d.open(port);
        QTRY_COMPARE(d.count("state"), 1);
    }

    void frames_data()
    {
        QTest::addColumn<QByteArray>("frames");
        QTest::addColumn<bool>("kept");
        QTest::newRow("small text") << maskedFrame(0x81, "hello") << true;
        QTest::newRow("oversized text") << maskedFrame(0x81, QByteArray(200000, 'x')) << false;
        QTest::newRow("ping") << maskedFrame(0x89, "p") << true;
        // A browser never fragments what it sends; a message that need never
        // end is refused at its first part.
        QTest::newRow("fragments")
            << maskedFrame(0x01, QByteArray(1000, 'a')) + maskedFrame(0x00, QByteArray(1000, 'b')) +
                   maskedFrame(0x80, QByteArray(1000, 'c'))
            << false;
        QTest::newRow("endless fragments") << [] {
            QByteArray f = maskedFrame(0x01, QByteArray(4000, 'a'));
            for (int i = 0; i < 100; ++i)
                f += maskedFrame(0x00, QByteArray(4000, 'a'));
            return f;
        }() << false;
        QTest::newRow("reserved opcode") << maskedFrame(0x83, "x") << false;
        QTest::newRow("reserved control opcode") << maskedFrame(0x8b, "x") << false;
        QTest::newRow("reserved bit") << maskedFrame(0xc1, "x") << false;
        QTest::newRow("close") << maskedFrame(0x88, QByteArray()) << false;
    }

    // Whatever a client sends, the server keeps serving the others; what it
    // does not accept it closes.
    void frames()
    {
        QFETCH(QByteArray, frames);
        QFETCH(bool, kept);
        const quint16 port = start();
        QTcpSocket raw;
        raw.connectToHost(QStringLiteral("127.0.0.1"), port);
        QVERIFY(raw.waitForConnected(5000));
        raw.write(handshake(port));
        QTRY_VERIFY(raw.bytesAvailable() > 0);
        QVERIFY(raw.readAll().startsWith("HTTP/1.1 101"));
        QTRY_COMPARE(server->clientCount(), 1);
        raw.write(frames);
        raw.flush();
        if (kept) {
            // Still subscribed: a change reaches it.
            server->publishState(sampleState());
            QByteArray got;
            QTRY_VERIFY2((got += raw.readAll()).contains("\"onAir1\":true"), got.toHex().left(200));
            QCOMPARE(server->clientCount(), 1);
        } else {
            QTRY_COMPARE(server->clientCount(), 0);
        }
        WsClient other;
        other.open(port);
        QTRY_COMPARE(other.count("state"), 1);
        checkAlive(port);
    }

    // Requests that never end, all from one address, hold only a few of the
    // server's threads; everyone else is served at once, and the address
    // keeps no more than its bound of 8 open.
    void halfOpenFromOneAddress()
    {
        const quint16 port = start();
        std::vector<std::unique_ptr<QTcpSocket>> held;
        for (int i = 0; i < 200; ++i) {
            auto s = std::make_unique<QTcpSocket>();
            QVERIFY(s->bind(QHostAddress(QStringLiteral("127.0.0.2"))));
            s->connectToHost(QStringLiteral("127.0.0.1"), port);
            held.push_back(std::move(s));
        }
        for (auto &s : held) {
            if (s->waitForConnected(5000))
                s->write("GET /api/state HTTP/1.1\r\n");
        }
        const auto open = [&] {
            return int(std::count_if(held.begin(), held.end(), [](const auto &s) {
                return s->state() == QAbstractSocket::ConnectedState;
            }));
        };
        // The bound closes the newer ones, not the request timeout: the
        // eight it keeps are still waiting for theirs. The last of a flood
        // left uncounted would be closed only by the timeout, all together
        // with the eight.
        QTRY_VERIFY2(open() <= 8, qPrintable(QString::number(open())));
        QCOMPARE(open(), 8);
        for (int i = 0; i < 3; ++i) {
            QElapsedTimer answered;
            answered.start();
            checkAlive(port);
            // Not behind the others: each of those would hold a thread for
            // the 3-s request timeout, 200 of them half a minute.
            QVERIFY2(answered.elapsed() < 2000, qPrintable(QString::number(answered.elapsed())));
        }
    }

    // The next web view may take the port as soon as the one stopping lets
    // it go, while that one is still closing: the stop ends its own sockets
    // only, never the newcomer's listener or clients. Rounds, since the
    // takeover lands anywhere in the stop.
    void portTakenOverWhileStopping()
    {
        for (int round = 0; round < 20; ++round) {
            const quint16 port = start();
            WsClient old;
            old.open(port);
            QTRY_COMPARE(server->clientCount(), 1);
            WebServer::Options o;
            o.port = port;
            std::thread stopping([going = std::move(server)]() mutable { going.reset(); });
            server = std::make_unique<WebServer>();
            QElapsedTimer since;
            since.start();
            while (!server->start(o, nullptr) && since.elapsed() < 10000) {
            }
            stopping.join();
            QVERIFY(server->isRunning());
            WsClient next;
            next.open(port);
            QTRY_COMPARE(next.count("state"), 1);
            checkAlive(port);
        }
    }

    // Clients that come and go in a crowd leave nothing behind.
    void crowd()
    {
        const quint16 port = start(QByteArray(), 8);
        for (int round = 0; round < 200; round += 20) {
            std::vector<std::unique_ptr<QTcpSocket>> sockets;
            for (int i = 0; i < 20; ++i) {
                auto s = std::make_unique<QTcpSocket>();
                s->connectToHost(QStringLiteral("127.0.0.1"), port);
                sockets.push_back(std::move(s));
            }
            for (size_t i = 0; i < sockets.size(); ++i) {
                if (sockets[i]->waitForConnected(5000) && i % 2 == 0)
                    sockets[i]->write(handshake(port));
            }
            for (auto &s : sockets)
                s->abort();
        }
        QTRY_COMPARE_WITH_TIMEOUT(server->clientCount(), 0, 15000);
        WsClient c;
        c.open(port);
        QTRY_COMPARE(c.count("state"), 1);
        checkAlive(port);
    }

    // A client that never reads fills its socket, then only its own queue,
    // which keeps no backlog; the others are served all the while.
    void stuckClient()
    {
        const quint16 port = start();
        QTcpSocket stuck;
        stuck.setReadBufferSize(1);
        stuck.connectToHost(QStringLiteral("127.0.0.1"), port);
        QVERIFY(stuck.waitForConnected(5000));
        // Small, so that it is full early in the burst below.
        stuck.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4096);
        stuck.write(handshake(port));
        QTRY_COMPARE(server->clientCount(), 1);
        WsClient c;
        c.open(port);
        QTRY_COMPARE(server->clientCount(), 2);

        State s = sampleState();
        s.modules[0].caption = QString(2000, QLatin1Char('x'));
        for (int i = 0; i < 3000; ++i) {
            s.micSince = i + 1;
            server->publishState(s);
            if (i % 100 == 0)
                QCoreApplication::processEvents();
        }
        // Well before a write to the stuck one would give up (3 s): the
        // others never wait for it.
        QTRY_COMPARE_WITH_TIMEOUT(c.last("state")
                                      .value("state")
                                      .toObject()
                                      .value("mic")
                                      .toObject()
                                      .value("since")
                                      .toDouble(),
                                  3000.0, 2000);
    }

    void stopWithClients()
    {
        const quint16 port = start();
        WsClient a, b;
        a.open(port);
        b.open(port);
        QTRY_COMPARE(server->clientCount(), 2);
        server->stop();
        QVERIFY(!server->isRunning());
        QTRY_COMPARE(a.socket.state(), QAbstractSocket::UnconnectedState);
    }
};

QTEST_GUILESS_MAIN(tst_WebServer)
#include "tst_webserver.moc"
