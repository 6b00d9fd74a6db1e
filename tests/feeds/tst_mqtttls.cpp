// SPDX-License-Identifier: GPL-3.0-or-later
// MQTT over TLS against a real mosquitto with a TLS listener on loopback,
// with an authority and certificates made by openssl for this run only.
// Every certificate names the broker by its IP address: no DNS is needed.
#include "mqttpublisher.h"
#include "peers.h"

#include <QScopeGuard>
#include <QTemporaryDir>

#include <memory>
#include <mutex>

#include <unistd.h>

using namespace Feeds;

namespace {

const QString prefix = QStringLiteral("test/tls");
const QByteArray password = "pass-never-logged-7f3a";

std::mutex logMutex;
QStringList logged;
QtMessageHandler previousHandler = nullptr;

void keepMessages(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    {
        std::lock_guard<std::mutex> lock(logMutex);
        logged << text;
    }
    previousHandler(type, context, text);
}

QStringList loggedLines()
{
    std::lock_guard<std::mutex> lock(logMutex);
    return logged;
}

} // namespace

class tst_MqttTls : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    QProcess broker;
    quint16 port = 0;
    std::unique_ptr<MqttPublisher> publisher;

    QString path(const char *name) const { return dir.filePath(QLatin1String(name)); }

    bool openssl(const QStringList &args)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("openssl"), args);
        if (!p.waitForFinished(30000) || p.exitCode() != 0) {
            qWarning() << "openssl" << args << p.readAll();
            return false;
        }
        return true;
    }

    bool makeAuthority(const QString &name)
    {
        return openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                        "-nodes", "-days", "2", "-subj", "/CN=" + name, "-keyout",
                        dir.filePath(name + ".key"), "-out", dir.filePath(name + ".crt")});
    }

    // A server certificate signed by a test authority for one IP address.
    bool makeServer(const QString &name, const QString &ip,
                    const QString &authority = QStringLiteral("ca"))
    {
        QFile ext(dir.filePath(name + ".ext"));
        if (!ext.open(QIODevice::WriteOnly))
            return false;
        ext.write("subjectAltName=IP:" + ip.toLatin1() +
                  "\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n");
        ext.close();
        return openssl({"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                        "-nodes", "-subj", "/CN=broker", "-keyout", dir.filePath(name + ".key"),
                        "-out", dir.filePath(name + ".csr")}) &&
               openssl({"x509", "-req", "-days", "2", "-in", dir.filePath(name + ".csr"), "-CA",
                        dir.filePath(authority + ".crt"), "-CAkey",
                        dir.filePath(authority + ".key"), "-CAcreateserial", "-out",
                        dir.filePath(name + ".crt"), "-extfile", ext.fileName()});
    }

    // The publisher's options for the broker of this test, over TLS.
    MqttPublisher::Options tlsOptions(const QString &caFile) const
    {
        MqttPublisher::Options o;
        o.host = QStringLiteral("127.0.0.1");
        o.port = port;
        o.tls = true;
        o.caFile = caFile;
        o.prefix = prefix;
        return o;
    }

    // On a new free port, or on the same one again for a restart.
    bool startBroker(const QString &server, bool samePort = false)
    {
        if (!samePort)
            port = freePort();
        QFile conf(path("mosquitto.conf"));
        if (!conf.open(QIODevice::WriteOnly))
            return false;
        conf.write(QStringLiteral("listener %1 127.0.0.1\nallow_anonymous true\n"
                                  "certfile %2.crt\nkeyfile %2.key\n")
                       .arg(port)
                       .arg(dir.filePath(server))
                       .toUtf8());
        // Started as root, mosquitto would become the user "mosquitto", who
        // cannot read the key in our private folder; any other user it stays.
        if (geteuid() == 0)
            conf.write("user root\n");
        conf.close();
        broker.setProcessChannelMode(QProcess::MergedChannels);
        broker.start(QStringLiteral("mosquitto"), {QStringLiteral("-c"), conf.fileName()});
        if (!broker.waitForStarted(5000))
            return false;
        for (int i = 0; i < 100; ++i) {
            if (portOpen(port))
                return true;
            QTest::qWait(50);
        }
        qWarning() << broker.readAll();
        return false;
    }

    void stopBroker()
    {
        if (broker.state() != QProcess::NotRunning) {
            broker.kill();
            broker.waitForFinished(5000);
        }
    }

    // Everything retained under the prefix, read over TLS with our CA.
    QByteArray readRetained(int waitSeconds)
    {
        QProcess sub;
        sub.start(QStringLiteral("mosquitto_sub"),
                  {"-h", "127.0.0.1", "-p", QString::number(port), "--cafile", path("ca.crt"), "-t",
                   prefix + "/#", "-v", "-W", QString::number(waitSeconds)});
        if (!sub.waitForFinished(waitSeconds * 1000 + 5000))
            sub.kill();
        return sub.readAllStandardOutput();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QVERIFY(makeAuthority(QStringLiteral("ca")));
        QVERIFY(makeAuthority(QStringLiteral("other")));
        QVERIFY(makeServer(QStringLiteral("server"), QStringLiteral("127.0.0.1")));
        QVERIFY(makeServer(QStringLiteral("elsewhere"), QStringLiteral("127.0.0.2")));
        QVERIFY(makeServer(QStringLiteral("impostor"), QStringLiteral("127.0.0.1"),
                           QStringLiteral("other")));
        previousHandler = qInstallMessageHandler(keepMessages);
    }
    void cleanupTestCase() { qInstallMessageHandler(previousHandler); }
    void cleanup()
    {
        publisher.reset();
        stopBroker();
        std::lock_guard<std::mutex> lock(logMutex);
        logged.clear();
    }

    void verification_data()
    {
        QTest::addColumn<QString>("serverCertificate");
        QTest::addColumn<QString>("caFile");
        // The system's certificates as OpenSSL finds them; empty: the real ones.
        QTest::addColumn<QString>("systemCertificates");
        // Empty: no connection is to be made, for this reason.
        QTest::addColumn<QString>("refusal");
        QTest::newRow("our authority") << "server"
                                       << "ca.crt" << QString() << QString();
        QTest::newRow("another authority")
            << "server"
            << "other.crt" << QString() << "its certificate is not signed by the authority in ";
        QTest::newRow("the system's authorities")
            << "server" << QString() << QString()
            << "its certificate is not signed by an authority this system trusts.";
        QTest::newRow("ours among the system's") << "server" << QString() << "ca.crt" << QString();
        // OpenSSL's "certificate verify failed" follows libmosquitto's own
        // line here: one reason, not two that disagree.
        QTest::newRow("a certificate for another address")
            << "elsewhere"
            << "ca.crt" << QString() << "its certificate is not made out to 127.0.0.1.";
    }

    // The broker's certificate is verified, chain and name, and a broker
    // that fails gets nothing, not even the log-in; the reason is one
    // sentence of ours, the password never in it.
    void verification()
    {
        QFETCH(QString, serverCertificate);
        QFETCH(QString, caFile);
        QFETCH(QString, systemCertificates);
        QFETCH(QString, refusal);
        QVERIFY(startBroker(serverCertificate));
        // Read by OpenSSL when the publisher loads the system's certificates.
        if (!systemCertificates.isEmpty())
            qputenv("SSL_CERT_FILE", QFile::encodeName(path(systemCertificates.toLatin1())));
        const auto restore = qScopeGuard([] { qunsetenv("SSL_CERT_FILE"); });

        publisher = std::make_unique<MqttPublisher>();
        MqttPublisher::Options o =
            tlsOptions(caFile.isEmpty() ? QString() : path(caFile.toLatin1().constData()));
        o.user = QStringLiteral("feeds");
        o.password = password;
        State s;
        s.online = true;
        s.lamps[OnAir1Lamp] = true;
        publisher->publishState(s, 0);
        QString error;
        QVERIFY2(publisher->start(o, &error), qPrintable(error));

        if (refusal.isEmpty()) {
            QTRY_VERIFY_WITH_TIMEOUT(publisher->isConnected(), 10000);
            QVERIFY(publisher->problem().isEmpty());
            QByteArray got;
            QTRY_VERIFY_WITH_TIMEOUT((got = readRetained(1)).contains(prefix.toUtf8() + "/state "),
                                     15000);
            QVERIFY(got.contains(prefix.toUtf8() + "/link online\n"));
            QVERIFY(got.contains(prefix.toUtf8() + "/signal/on_air_1 on\n"));
        } else {
            QTRY_VERIFY2_WITH_TIMEOUT(publisher->problem().contains(refusal),
                                      qPrintable(publisher->problem()), 10000);
            QVERIFY(!publisher->isConnected());
            // The broker's first refusal and the retries after it leave
            // nothing behind on the broker.
            QCOMPARE(readRetained(2), QByteArray());
            const QString problem = publisher->problem();
            QVERIFY2(problem.startsWith(
                         QStringLiteral("No connection to the MQTT broker at 127.0.0.1 port %1: ")
                             .arg(port)),
                     qPrintable(problem));
            QVERIFY2(!problem.contains(QLatin1String("verif")), qPrintable(problem));
            QVERIFY2(!problem.contains(QLatin1String("; ")), qPrintable(problem));
        }
        for (const QString &line : loggedLines())
            QVERIFY2(!line.contains(QString::fromLatin1(password)), qPrintable(line));
        // Said by whoever runs the feeds, once: the publisher says nothing
        // itself, and passes on none of the library's lines.
        QVERIFY2(loggedLines().isEmpty(), qPrintable(loggedLines().join('\n')));
    }

    // A client and a port that disagree about TLS are told so.
    void tlsMismatch_data()
    {
        QTest::addColumn<bool>("tlsClient");
        QTest::addColumn<QString>("said");
        QTest::newRow("plain client, TLS port")
            << false
            << "it closed the connection unanswered; if that port speaks TLS, switch TLS on.";
        QTest::newRow("TLS client, plain port") << true << "it does not speak TLS on this port.";
    }
    void tlsMismatch()
    {
        QFETCH(bool, tlsClient);
        QFETCH(QString, said);
        Broker plain;
        if (tlsClient) {
            QVERIFY(plain.start());
            port = plain.port;
        } else {
            QVERIFY(startBroker(QStringLiteral("server")));
        }
        publisher = std::make_unique<MqttPublisher>();
        MqttPublisher::Options o = tlsOptions(path("ca.crt"));
        o.tls = tlsClient;
        publisher->publishState(State(), 0);
        QString error;
        QVERIFY2(publisher->start(o, &error), qPrintable(error));
        const QString expected =
            QStringLiteral("No connection to the MQTT broker at 127.0.0.1 port %1: %2")
                .arg(port)
                .arg(said);
        QTRY_COMPARE_WITH_TIMEOUT(publisher->problem(), expected, 10000);
        QVERIFY(!publisher->isConnected());
    }

    // With the system's certificates, a broker that went away is had again
    // when it is back, as with a CA file.
    void systemCertificatesAfterBrokerRestart()
    {
        QVERIFY(startBroker(QStringLiteral("server")));
        qputenv("SSL_CERT_FILE", QFile::encodeName(path("ca.crt")));
        const auto restore = qScopeGuard([] { qunsetenv("SSL_CERT_FILE"); });
        publisher = std::make_unique<MqttPublisher>();
        State s;
        s.online = true;
        publisher->publishState(s, 0);
        QString error;
        QVERIFY2(publisher->start(tlsOptions(QString()), &error), qPrintable(error));
        QTRY_VERIFY_WITH_TIMEOUT(publisher->isConnected(), 10000);

        stopBroker();
        QTRY_VERIFY_WITH_TIMEOUT(!publisher->isConnected(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!publisher->problem().isEmpty(), 10000);
        QVERIFY(startBroker(QStringLiteral("server"), true));
        QTRY_VERIFY2_WITH_TIMEOUT(publisher->isConnected(), qPrintable(publisher->problem()),
                                  30000);
        QVERIFY(publisher->problem().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(readRetained(1).contains(prefix.toUtf8() + "/link online\n"),
                                 15000);
    }

    // A broker that comes back with a certificate that fails is refused on
    // every attempt, for as long as it takes, and the reason is said; once
    // the good certificate is back, the whole state is there again.
    void brokerBackWithFailingCertificate()
    {
        QVERIFY(startBroker(QStringLiteral("server")));
        publisher = std::make_unique<MqttPublisher>();
        const MqttPublisher::Options o = tlsOptions(path("ca.crt"));
        State s;
        s.online = true;
        s.lamps[MicOnLamp] = true;
        publisher->publishState(s, 0);
        QString error;
        QVERIFY2(publisher->start(o, &error), qPrintable(error));
        QTRY_VERIFY_WITH_TIMEOUT(publisher->isConnected(), 10000);

        stopBroker();
        QVERIFY(startBroker(QStringLiteral("impostor"), true));
        QTRY_VERIFY_WITH_TIMEOUT(!publisher->isConnected(), 10000);
        // Each attempt is a new connection in the broker's log; more than
        // one shows that the publisher did not give up after the first.
        QByteArray brokerLog;
        QTRY_VERIFY2_WITH_TIMEOUT((brokerLog += broker.readAll()).count("New connection") >= 2,
                                  brokerLog.constData(), 30000);
        QVERIFY(!publisher->isConnected());
        QTRY_VERIFY2_WITH_TIMEOUT(
            publisher->problem().endsWith(QStringLiteral("its certificate is not signed by the "
                                                         "authority in %1.")
                                              .arg(path("ca.crt"))),
            qPrintable(publisher->problem()), 10000);
        QCOMPARE(readRetained(1), QByteArray());

        stopBroker();
        QVERIFY(startBroker(QStringLiteral("server"), true));
        QTRY_VERIFY_WITH_TIMEOUT(publisher->isConnected(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(publisher->problem().isEmpty(), 5000);
        QByteArray got;
        QTRY_VERIFY_WITH_TIMEOUT((got = readRetained(1)).contains(prefix.toUtf8() + "/state "),
                                 15000);
        QVERIFY(got.contains(prefix.toUtf8() + "/link online\n"));
        QVERIFY(got.contains(prefix.toUtf8() + "/signal/mic_on on\n"));
    }

    // A CA file that holds no certificate cannot make a TLS client; it
    // must not fall back to plain text.
    void unusableCaFile()
    {
        QVERIFY(startBroker(QStringLiteral("server")));
        QFile junk(path("junk.crt"));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("not a certificate\n");
        junk.close();
        publisher = std::make_unique<MqttPublisher>();
        const MqttPublisher::Options o = tlsOptions(junk.fileName());
        publisher->publishState(State(), 0);
        QString error;
        QVERIFY2(publisher->start(o, &error), qPrintable(error));
        QTRY_VERIFY_WITH_TIMEOUT(!publisher->problem().isEmpty(), 10000);
        QVERIFY(!publisher->isConnected());
        QCOMPARE(readRetained(1), QByteArray());
    }
};

QTEST_GUILESS_MAIN(tst_MqttTls)
#include "tst_mqtttls.moc"
