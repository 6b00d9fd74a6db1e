// SPDX-License-Identifier: GPL-3.0-or-later
// The real meter bridge started while another program holds its receive
// port, as a second instance would: it says why it has no console, and comes
// online by itself against the real simulator once the port is free.
#include "desktop.h"

#include <QtTest>

namespace {

const QSize designSize(986, 650);
// The heading of the "no console" state, in the left part of the title band.
const QRect heading(40, 27, 300, 27);
// The bar under the emblem: green only on the online artwork.
const QPoint onlineBar(879, 150);
// The program's first screen can take many seconds where ctest builds the
// packages beside it on a machine of few cores: once seen beyond 30 s with
// every core building, so a minute.
const int firstScreenTimeout = 60000;

bool noConsoleShown(const QImage &shot)
{
    if (shot.isNull())
        return false;
    int red = 0;
    for (int y = heading.top(); y <= heading.bottom(); ++y) {
        for (int x = heading.left(); x <= heading.right(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            red += c.red() > 200 && c.green() < 140 && c.blue() < 140;
        }
    }
    return red > 100;
}

bool onlineShown(const QImage &shot)
{
    if (shot.isNull())
        return false;
    const QColor bar = shot.pixelColor(onlineBar);
    return bar.green() > 200 && bar.red() < 80 && bar.blue() < 80 && !noConsoleShown(shot);
}

} // namespace

class tst_LinkRecovery : public QObject
{
    Q_OBJECT

private slots:
    void comesOnlineOncePortIsFree();
    void dialogRefuses_data();
    void dialogRefuses();
};

void tst_LinkRecovery::comesOnlineOncePortIsFree()
{
    // Bound the way the library binds, to every address, and not shared.
    QUdpSocket holder;
    QVERIFY(holder.bind(QHostAddress::AnyIPv4, 0, QAbstractSocket::DontShareAddress));
    const quint16 recvPort = holder.localPort();
    const quint16 consolePort = freeUdpPort();
    QVERIFY(consolePort);

    QTemporaryDir configHome;
    QVERIFY(configHome.isValid());
    {
        QSettings store(configHome.filePath("Zelmark/Talvix Meters.conf"), QSettings::IniFormat);
        store.setValue("remote_host", "127.0.0.1");
        store.setValue("udp_send", int(consolePort));
        store.setValue("udp_recv", int(recvPort));
        store.setValue("use_default_ports", false);
    }

    QProcess simulator;
    QByteArray simulatorLog;
    connect(&simulator, &QProcess::readyReadStandardError, this,
            [&] { simulatorLog += simulator.readAllStandardError(); });
    simulator.start(CONSOLE_SIM,
                    {"--host", "127.0.0.1", "--listen-port", QString::number(consolePort),
                     "--send-port", QString::number(recvPort), "--motion", "tone", "--verbose"});
    QVERIFY2(simulator.waitForStarted(5000), qPrintable(simulator.errorString()));
    QTRY_VERIFY2_WITH_TIMEOUT(simulatorLog.contains("listening"), simulatorLog.constData(), 5000);

    XServer x;
    const QString display = x.start(designSize);
    QVERIFY(!display.isEmpty());

    QProcess meters;
    QByteArray said;
    QVERIFY2(startOnDisplay(meters, display, configHome.path(), said),
             qPrintable(meters.errorString()));

    // Said on stderr and in the window.
    const QByteArray why =
        QStringLiteral("Receive port %1 is in use, perhaps by another Talvix Meters")
            .arg(recvPort)
            .toUtf8();
    QTRY_VERIFY2_WITH_TIMEOUT(said.contains(why), said.constData(), firstScreenTimeout);
    QTRY_VERIFY2_WITH_TIMEOUT(noConsoleShown(screenshot(display)), said.constData(),
                              firstScreenTimeout);
    QVERIFY(!onlineShown(screenshot(display)));
    QVERIFY(!simulatorLog.contains("request "));

    // The port is freed: a later try opens the link, without a hand on the
    // settings, and the console's levels take the window online.
    holder.close();
    QTRY_VERIFY2_WITH_TIMEOUT(said.contains("The console link is open."), said.constData(), 40000);
    QTRY_VERIFY_WITH_TIMEOUT(onlineShown(screenshot(display)), 15000);
    QVERIFY(simulatorLog.contains("request 100"));
    // One report of the failure, however often it was tried again.
    QCOMPARE(said.count(why), 1);

    QCOMPARE(::kill(pid_t(meters.processId()), SIGTERM), 0);
    QVERIFY(meters.waitForFinished(10000));
    QCOMPARE(meters.exitCode(), 0);
    simulator.write("quit\n");
    if (!simulator.waitForFinished(3000)) {
        simulator.kill();
        simulator.waitForFinished(3000);
    }
}

void tst_LinkRecovery::dialogRefuses_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QByteArray>("said");
    QTest::addColumn<QString>("fix");

    // From the host field: emptied; or the port boxes freed and the transmit
    // port set to 0, which never gets as far as a look-up.
    QTest::newRow("empty host") << "ctrl+a BackSpace Return"
                                << QByteArray("Lookup failed: No host name given")
                                << "1 2 7 period 0 period 0 period 1 Return";
    QTest::newRow("port 0") << "Tab space Tab ctrl+a BackSpace 0 Return" << QByteArray()
                            << "BackSpace 2 0 0 0 Return";
}

// The real program's dialog, driven by keys: OK leaves it open, and nothing
// reaches the connection.
void tst_LinkRecovery::dialogRefuses()
{
    QFETCH(QString, keys);
    QFETCH(QByteArray, said);
    QFETCH(QString, fix);

    QTemporaryDir configHome;
    QVERIFY(configHome.isValid());
    {
        QSettings store(configHome.filePath("Zelmark/Talvix Meters.conf"), QSettings::IniFormat);
        store.setValue("udp_send", int(freeUdpPort()));
        store.setValue("udp_recv", int(freeUdpPort()));
    }
    XServer x;
    const QString display = x.start(designSize);
    QVERIFY(!display.isEmpty());
    QProcess meters;
    QByteArray log;
    QVERIFY2(startOnDisplay(meters, display, configHome.path(), log),
             qPrintable(meters.errorString()));
    // What it said, if not.
    QTRY_VERIFY2_WITH_TIMEOUT(noConsoleShown(screenshot(display)), log.constData(),
                              firstScreenTimeout);

    const auto xdotool = [&display](const QStringList &args) {
        return runOn(display, QStringLiteral("xdotool"), args);
    };
    // The settings button, then the host field below the panel's name: no
    // window manager gives the dialog the keyboard.
    xdotool({"mousemove", "912", "40", "click", "1"});
    QByteArray dialog;
    QTRY_VERIFY_WITH_TIMEOUT(
        !(dialog = xdotool({"search", "--onlyvisible", "--name", "^Settings$"}).trimmed())
             .isEmpty(),
        10000);
    dialog = dialog.split('\n').value(0);
    xdotool({"windowfocus", "--sync", dialog});
    xdotool({"mousemove", "--window", dialog, "120", "139", "click", "1"});
    QTest::qWait(300);
    xdotool(QStringList{"key"} + keys.split(' '));

    if (!said.isEmpty())
        QTRY_VERIFY2_WITH_TIMEOUT(log.contains(said), log.constData(), 10000);
    else
        QTest::qWait(1000);
    QVERIFY2(!log.contains("QHostInfo: "), log.constData());
    QVERIFY(!xdotool({"search", "--onlyvisible", "--name", "^Settings$"}).trimmed().isEmpty());

    // Corrected in the same field, OK goes through: the keys did reach it.
    xdotool(QStringList{"key"} + fix.split(' '));
    QTRY_VERIFY2_WITH_TIMEOUT(log.contains("QHostInfo: "), log.constData(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(
        xdotool({"search", "--onlyvisible", "--name", "^Settings$"}).trimmed().isEmpty(), 10000);

    QCOMPARE(::kill(pid_t(meters.processId()), SIGTERM), 0);
    QVERIFY(meters.waitForFinished(10000));
}

QTEST_MAIN(tst_LinkRecovery)
#include "tst_linkrecovery.moc"
