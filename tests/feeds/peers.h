// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Real peers for the feed tests: a mosquitto broker and mosquitto_sub, each
// started on a free loopback port and ended by its own PID.

#include <QDeadlineTimer>
#include <QProcess>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <map>

inline quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

inline bool portOpen(quint16 port)
{
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, port);
    return s.waitForConnected(200);
}

// Listening within five seconds.
inline bool portOpensSoon(quint16 port)
{
    for (int i = 0; i < 100; ++i) {
        if (portOpen(port))
            return true;
        QTest::qWait(50);
    }
    return false;
}

struct Broker
{
    QProcess process;
    quint16 port = 0;

    // With its default configuration on a free port (or p), or with a
    // configuration file that names port p.
    bool start(quint16 p = 0, const QString &config = QString())
    {
        port = p ? p : freePort();
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral("mosquitto"),
                      config.isEmpty() ? QStringList{QStringLiteral("-p"), QString::number(port)}
                                       : QStringList{QStringLiteral("-c"), config});
        return process.waitForStarted(5000) && portOpensSoon(port);
    }
    void kill()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    // As an operator stops it: one with persistence keeps what is retained.
    void terminate()
    {
        process.terminate();
        process.waitForFinished(5000);
    }
    ~Broker() { kill(); }
};

// What mosquitto_sub prints for an empty payload, which takes a retained
// message away.
inline const QByteArray removedPayload = QByteArrayLiteral("(null)");

// The retained messages under a topic filter now: topic to payload.
inline std::map<QString, QByteArray> retainedNow(quint16 port, const QString &filter)
{
    QProcess sub;
    // A second is far more than the broker takes to hand them over.
    sub.start(QStringLiteral("mosquitto_sub"),
              {QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
               QString::number(port), QStringLiteral("-t"), filter, QStringLiteral("-v"),
               QStringLiteral("--retained-only"), QStringLiteral("-W"), QStringLiteral("1")});
    sub.waitForFinished(10000);
    std::map<QString, QByteArray> retained;
    for (const QByteArray &line : sub.readAllStandardOutput().split('\n')) {
        const int space = line.indexOf(' ');
        if (space > 0)
            retained[QString::fromUtf8(line.left(space))] = line.mid(space + 1);
    }
    return retained;
}

// Until the broker keeps count retained messages under the filter, at most
// 20 s; each look takes a second, too long a step for QTRY_*, which counts
// its steps rather than the time.
inline bool retainedCountBecomes(quint16 port, const QString &filter, int count)
{
    QDeadlineTimer deadline(20000);
    while (int(retainedNow(port, filter).size()) != count) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(100);
    }
    return true;
}

// Every message under a topic filter, newest payload per topic, and a count.
struct Subscriber
{
    QProcess process;
    std::map<QString, QByteArray> latest;
    QList<QPair<QString, QByteArray>> received;
    QByteArray pending;

    bool start(quint16 port, const QString &filter)
    {
        QObject::connect(&process, &QProcess::readyReadStandardOutput, [this] { read(); });
        process.start(QStringLiteral("mosquitto_sub"),
                      {QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                       QString::number(port), QStringLiteral("-t"), filter, QStringLiteral("-v"),
                       QStringLiteral("-q"), QStringLiteral("1")});
        return process.waitForStarted(5000);
    }
    void read()
    {
        pending += process.readAllStandardOutput();
        int nl;
        while ((nl = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(nl);
            pending.remove(0, nl + 1);
            const int space = line.indexOf(' ');
            const QString topic = QString::fromUtf8(space < 0 ? line : line.left(space));
            const QByteArray payload = space < 0 ? QByteArray() : line.mid(space + 1);
            latest[topic] = payload;
            received.append({topic, payload});
        }
    }
    QByteArray value(const QString &topic) const
    {
        const auto it = latest.find(topic);
        return it == latest.end() ? QByteArray() : it->second;
    }
    int count(const QString &topic) const
    {
        int n = 0;
        for (const auto &r : received)
            n += r.first == topic;
        return n;
    }
    ~Subscriber()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
};
