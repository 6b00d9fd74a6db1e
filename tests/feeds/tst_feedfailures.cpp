// SPDX-License-Identifier: GPL-3.0-or-later
// What the real program says when a feed cannot do its work: each failure
// once, in one sentence of ours, whatever the retries; none of the
// libraries' own lines. Against a real mosquitto on a free loopback port.
#include "peers.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QUdpSocket>

#include <unistd.h>

namespace {

// Binding to port 0 lets the system pick a free port. The socket closes on return, so the number
// is not reserved and should be used soon.
quint16 freeUdpPort()
{
    QUdpSocket s;
    s.bind(QHostAddress(QHostAddress::LocalHost), 0);
    return s.localPort();
}

// Runs a tool to its end and returns true only for exit code 0 within 30 seconds. A tool that is
// not installed also ends up false, as waitForFinished() fails for a process that never started.
// Its merged output goes into the warning, so a failed openssl call explains itself.
bool run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        qWarning() << program << args << p.readAll();
        return false;
    }
    return true;
}

} // namespace

// Runs the built program once per row against a peer that makes one feed fail, gathers all it
// prints in programLog and counts the lines that match the expected sentence. initTestCase() makes
// the certificates once; init() then writes fresh settings before each row and cleanup() ends the
// processes after it. The program, its log and the TLS broker are members, so cleanup() can reach
// them even when a check has left the test early.
class tst_FeedFailures : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QProcess program;
    QByteArray programLog;
    Broker tlsBroker;

    QString path(const QString &name) const { return dir.filePath(name); }

    // Needs the certificate and key from initTestCase(). The port goes in twice, into the file for
    // mosquitto and to start() for the wait until it listens.
    bool startTlsBroker(quint16 port)
    {
        QFile conf(path("mosquitto.conf"));
        if (!conf.open(QIODevice::WriteOnly))
            return false;
        conf.write(QStringLiteral("listener %1 127.0.0.1\nallow_anonymous true\n"
                                  "certfile %2\nkeyfile %3\n")
                       .arg(port)
                       .arg(path("server.crt"), path("server.key"))
                       .toUtf8());
        // As root, mosquitto would become "mosquitto", who cannot read our key.
        if (geteuid() == 0)
            conf.write("user root\n");
        // Closing flushes the text, so the broker reads a complete file; fileName() still holds
        // afterwards.
        conf.close();
        return tlsBroker.start(port, conf.fileName());
    }

    // Counts whole lines equal to the text, so a sentence with anything before or after it does
    // not count. A log of "a", "b", "a" gives 2 for "a".
    int linesSaying(const QString &text) const
    {
        int n = 0;
        for (const QByteArray &line : programLog.split('\n'))
            n += QString::fromUtf8(line) == text;
        return n;
    }

private slots:
    void initTestCase()
    {
        // init() clears the stored settings and cleanup() deletes the secrets file; without a
        // directory of its own the test would do that to the user's.
        QVERIFY2(!qEnvironmentVariable("XDG_CONFIG_HOME").isEmpty(),
                 "run through ctest: it gives each test its own XDG_CONFIG_HOME");
        QVERIFY(dir.isValid());
        // An authority of our own, for a broker that this system's
        // authorities do not sign.
        QVERIFY(
            run("openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt",
                            "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", path("ca.key"),
                            "-out", path("ca.crt"), "-days", "2", "-subj", "/CN=test authority"}));
        // The certificate names the address the program connects to, so the name fits and only the
        // unknown authority is left to object to.
        QVERIFY(
            run("openssl", {"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                            "-nodes", "-keyout", path("server.key"), "-out", path("server.csr"),
                            "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"}));
        // Signing a request drops its extensions unless told to copy them, and the address in
        // subjectAltName would go with them.
        QVERIFY(run("openssl", {"x509", "-req", "-days", "2", "-in", path("server.csr"), "-CA",
                                path("ca.crt"), "-CAkey", path("ca.key"), "-CAcreateserial", "-out",
                                path("server.crt"), "-copy_extensions", "copy"}));
    }

    void init()
    {
        // Written out when this object goes at the end of init(), before the program starts and
        // reads it.
        QSettings settings(QStringLiteral("Zelmark"), QStringLiteral("Talvix Meters"));
        settings.clear();
        settings.setValue("remote_host", "127.0.0.1");
        // Free loopback ports, so the program talks to no real console while the feeds are tested.
        settings.setValue("udp_send", freeUdpPort());
        settings.setValue("udp_recv", freeUdpPort());
        // Lines from the row before would otherwise count towards this one.
        programLog.clear();
    }

    // Runs after a failed row as well, so nothing here may assume that the broker or the program
    // was started.
    void cleanup()
    {
        tlsBroker.kill();
        if (program.state() != QProcess::NotRunning) {
            program.terminate();
            if (!program.waitForFinished(5000)) {
                program.kill();
                program.waitForFinished(5000);
            }
        }
        // saidOnce() connects anew for each row, and the connections to this one QProcess would
        // pile up.
        program.disconnect();
        QSettings settings(QStringLiteral("Zelmark"), QStringLiteral("Talvix Meters"));
        // A file left behind with the wrong mode would keep the feeds off in whatever runs next
        // with these settings.
        QFile::remove(QFileInfo(settings.fileName()).path() + "/Talvix Meters.secrets");
    }

    void saidOnce_data()
    {
        QTest::addColumn<QString>("peer");
        QTest::addColumn<QStringList>("args");
        // %1: the port, or the secrets file.
        QTest::addColumn<QString>("said");
        // How long to go on listening: the broker is tried again after 1
        // and 4 more seconds.
        QTest::addColumn<int>("listenMs");
        const QStringList mqtt{"--mqtt", "--mqtt-host", "127.0.0.1", "--mqtt-port", "%1"};
        // 6500 ms covers the retries, about 1 s and 1 + 4 = 5 s after the first failure, with some
        // 1.5 s to spare for a repeated line to show.
        QTest::newRow("broker not there")
            << "none" << mqtt
            << "No connection to the MQTT broker at 127.0.0.1 port %1: nothing listens on that "
               "port."
            << 6500;
        QTest::newRow("plain client, TLS port")
            << "tls" << mqtt
            << "No connection to the MQTT broker at 127.0.0.1 port %1: it closed the connection "
               "unanswered; if that port speaks TLS, switch TLS on."
            << 6500;
        // The second attempt used to end in libmosquitto's own words
        // about MOSQ_OPT_SSL_CTX_WITH_DEFAULTS.
        QTest::newRow("the system's authorities, a foreign broker")
            << "tls" << mqtt + QStringList{"--mqtt-tls"}
            << "No connection to the MQTT broker at 127.0.0.1 port %1: its certificate is not "
               "signed by an authority this system trusts."
            << 6500;
        QTest::newRow("web port in use")
            << "listener" << QStringList{"--web", "--web-port", "%1"}
            << "The web view cannot listen on 127.0.0.1 port %1: the port is in use, or the "
               "address is not one of this machine's."
            << 1000;
        QTest::newRow("secrets open to others")
            << "secrets" << QStringList{"--web", "--web-port", "%1"}
            << "The feeds stay off: The secrets file %1 is open to other users; it is not used "
               "until only its owner may read it (chmod 600)."
            << 1000;
    }
    // Sets up the peer, starts the program, waits for the sentence and then goes on listening to
    // see that it is not said again. With peer "none" the port stays free, which is the failure
    // wanted.
    void saidOnce()
    {
        QFETCH(QString, peer);
        QFETCH(QStringList, args);
        QFETCH(QString, said);
        QFETCH(int, listenMs);
        const quint16 port = freePort();
        QTcpServer holder;
        if (peer == "tls")
            QVERIFY(startTlsBroker(port));
        if (peer == "listener")
            QVERIFY(holder.listen(QHostAddress::LocalHost, port));
        QString secrets;
        if (peer == "secrets") {
            QSettings settings(QStringLiteral("Zelmark"), QStringLiteral("Talvix Meters"));
            // The place where the program looks: the directory of its settings file.
            secrets = QFileInfo(settings.fileName()).path() + "/Talvix Meters.secrets";
            QFile file(secrets);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("access_token=t\n");
            file.close();
            // Read for the group makes this 0640, one bit more than is accepted.
            QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        }
        args.replaceInStrings("%1", QString::number(port));
        // The arguments always get the port, while the sentence gets the path of the secrets file
        // if there is one.
        said = said.arg(secrets.isEmpty() ? QString::number(port) : secrets);

        program.setProcessChannelMode(QProcess::MergedChannels);
        // Connected before the start, so that the log has the output from the first line on.
        connect(&program, &QProcess::readyRead, this, [this] { programLog += program.readAll(); });
        program.start(QStringLiteral(TALVIX_METERS), args);
        QVERIFY(program.waitForStarted(5000));
        QTRY_VERIFY2_WITH_TIMEOUT(linesSaying(said) > 0, programLog.constData(), 15000);
        // qWait() keeps the event loop running, so output goes on arriving in programLog; a plain
        // sleep would leave it unread.
        QTest::qWait(listenMs);
        // Exactly one: a second would mean that a retry repeated the message.
        QCOMPARE(linesSaying(said), 1);
        // Fragments rather than full lines, so they are found whatever stands around them.
        for (const char *theirs :
             {"OpenSSL", "MOSQ_OPT", "Failed to setup", "verify failed", "MQTT: no connection"})
            QVERIFY2(!programLog.contains(theirs), programLog.constData());
    }
};

QTEST_GUILESS_MAIN(tst_FeedFailures)
#include "tst_feedfailures.moc"
