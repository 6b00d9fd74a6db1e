// SPDX-License-Identifier: GPL-3.0-or-later
#include "probe.h"

#include "lampcolumn.h"
#include "modulestrip.h"
#include "zelppmmeter.h"

#include <QProcess>
#include <QUdpSocket>
#include <QtTest>

namespace {

QString moduleSheet(int module, const char *colour)
{
    return QStringLiteral("image: url(:/resources/png/OrvaneMeterIcons2/sunken/%1-%2.png);")
        .arg(module)
        .arg(QLatin1String(colour));
}

} // namespace

// The window with the real library against the console simulator, over
// loopback UDP on ports that are free at the time.
class tst_EndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void liveLink();
    void moduleClickRoundTrip();
    void telephoneAfterConsoleRestart();

private:
    void startSimulator();
    void command(const QByteArray &line);
    QStringList requestsReceived() const;

    QProcess simulator;
    QByteArray simulatorLog;
    quint16 appPort = 0;
    quint16 consolePort = 0;
};

void tst_EndToEnd::init()
{
    {
        QUdpSocket a;
        QUdpSocket b;
        QVERIFY(a.bind(QHostAddress(QHostAddress::LocalHost), 0));
        QVERIFY(b.bind(QHostAddress(QHostAddress::LocalHost), 0));
        appPort = a.localPort();
        consolePort = b.localPort();
    }
    clearSettingsStore();
    QSettings settings("Zelmark", "Talvix Meters");
    settings.setValue("remote_host", "127.0.0.1");
    settings.setValue("udp_send", consolePort);
    settings.setValue("udp_recv", appPort);
    settings.sync();

    simulatorLog.clear();
    startSimulator();
}

void tst_EndToEnd::cleanup()
{
    if (simulator.state() != QProcess::NotRunning) {
        simulator.write("quit\n");
        if (!simulator.waitForFinished(3000)) {
            simulator.kill();
            simulator.waitForFinished(3000);
        }
    }
    simulator.disconnect();
}

void tst_EndToEnd::startSimulator()
{
    connect(&simulator, &QProcess::readyReadStandardError, this,
            [this] { simulatorLog += simulator.readAllStandardError(); });
    simulator.start(QStringLiteral(CONSOLE_SIM),
                    {"--host", "127.0.0.1", "--listen-port", QString::number(consolePort),
                     "--send-port", QString::number(appPort), "--motion", "tone", "--verbose"});
    QVERIFY2(simulator.waitForStarted(5000), qPrintable(simulator.errorString()));
    // The window asks for the state once at start; the simulator has to be
    // listening by then.
    QTRY_VERIFY2_WITH_TIMEOUT(simulatorLog.contains("listening"), simulatorLog.constData(), 5000);
}

void tst_EndToEnd::command(const QByteArray &line)
{
    simulator.write(line + '\n');
    QVERIFY(simulator.waitForBytesWritten(1000));
}

// What the simulator logged receiving, one "request CODE" per request.
QStringList tst_EndToEnd::requestsReceived() const
{
    QStringList requests;
    for (const QByteArray &line : simulatorLog.split('\n')) {
        const int at = line.indexOf("request ");
        if (at >= 0)
            requests << QString::fromLatin1(line.mid(at).trimmed());
    }
    return requests;
}

void tst_EndToEnd::liveLink()
{
    MainWindow w;
    w.show();

    // The simulator's studio defaults: on air 1 lit, modules 3 and 4 on in
    // green, sources MIC MIC USB LINE USB VOIP, a tone at -9 dB.
    QTRY_VERIFY_WITH_TIMEOUT(w.link().isOnline(), 5000);
    QTRY_COMPARE(captions(w), (QStringList{"MIC", "MIC", "USB", "LINE", "USB", "VOIP"}));
    QTRY_COMPARE(label(w, "label_onair1")->styleSheet(), lampSheet("onair1", true));
    QCOMPARE(label(w, "label_onair2")->styleSheet(), lampSheet("onair2", false));
    QTRY_COMPARE(w.moduleStrip().button(2)->styleSheet(), moduleSheet(3, "green"));
    QCOMPARE(w.moduleStrip().button(0)->styleSheet(), moduleSheet(1, "grey"));
    QTRY_VERIFY(qAbs(meter(w, "ProgLeft")->getdBPosition() + 9.0) < 0.5);

    command("signal phone 1");
    QTRY_COMPARE(label(w, "label_telring")->styleSheet(), lampSheet("phone", true));

    // A broken link: the reports stop, the window goes offline and rests.
    command("levels stop");
    QTRY_VERIFY_WITH_TIMEOUT(!w.link().isOnline(), 3000);
    QCOMPARE(label(w, "label_onair1")->styleSheet(), lampSheet("onair1", false));
    QCOMPARE(label(w, "label_telring")->styleSheet(), lampSheet("phone", true));
    QCOMPARE(w.moduleStrip().button(2)->styleSheet(), moduleSheet(3, "grey"));
    QTRY_COMPARE(meter(w, "ProgLeft")->getdBPosition(), -50.0);

    // Back again: only the state asked for anew lights on air 1 again.
    command("levels start");
    QTRY_VERIFY_WITH_TIMEOUT(w.link().isOnline(), 3000);
    QTRY_COMPARE(label(w, "label_onair1")->styleSheet(), lampSheet("onair1", true));
    QTRY_COMPARE(w.moduleStrip().button(2)->styleSheet(), moduleSheet(3, "green"));
    QTRY_VERIFY(qAbs(meter(w, "ProgLeft")->getdBPosition() + 9.0) < 0.5);
    QStringList once;
    for (int code : {100, 96, 98, 73, 75, 111, 104, 101, 105, 102, 107, 112})
        once << QStringLiteral("request %1").arg(code);
    // At least the batch at start and the one after the loss; a busy machine
    // may add a loss of its own, but every batch is whole and in order.
    QTRY_VERIFY(requestsReceived().size() >= 2 * once.size());
    const QStringList requests = requestsReceived();
    QCOMPARE(requests.size() % once.size(), 0);
    for (int i = 0; i < requests.size(); i += once.size())
        QCOMPARE(requests.mid(i, once.size()), once);
}

void tst_EndToEnd::moduleClickRoundTrip()
{
    MainWindow w;
    w.show();
    QTRY_VERIFY_WITH_TIMEOUT(w.link().isOnline(), 5000);
    myLabel *module1 = w.moduleStrip().button(0);
    QTRY_COMPARE(MainWindowProbe::state(w).value("moduleColor").toList().value(0),
                 QVariant(QVariantList{1, 2, 0}));
    QCOMPARE(module1->styleSheet(), moduleSheet(1, "grey"));

    // The console switches the module on and reports it; only then does the
    // button turn red, module 1's on colour.
    QTest::mouseClick(module1, Qt::LeftButton);
    QTRY_COMPARE(module1->styleSheet(), moduleSheet(1, "red"));
    QTest::mouseClick(w.lampColumn().nonStopButton(), Qt::LeftButton);
    QTRY_COMPARE(w.lampColumn().nonStopButton()->styleSheet(), lampSheet("nonstop", true));
}

// The telephone is asked for with the rest of the state: a start while it
// rings shows it lit, and a console restarted with it quiet puts it out once
// the link returns, though the lamp keeps its state across the loss.
void tst_EndToEnd::telephoneAfterConsoleRestart()
{
    command("signal phone 1");
    command("state");
    QByteArray said;
    QTRY_VERIFY(said.append(simulator.readAllStandardOutput()).contains("phone 1"));
    MainWindow w;
    w.show();
    QTRY_VERIFY_WITH_TIMEOUT(w.link().isOnline(), 5000);
    QTRY_COMPARE(label(w, "label_telring")->styleSheet(), lampSheet("phone", true));

    cleanup();
    QTRY_VERIFY_WITH_TIMEOUT(!w.link().isOnline(), 3000);
    QCOMPARE(label(w, "label_telring")->styleSheet(), lampSheet("phone", true));
    simulatorLog.clear();
    startSimulator();
    QTRY_VERIFY_WITH_TIMEOUT(w.link().isOnline(), 5000);
    QTRY_COMPARE(label(w, "label_telring")->styleSheet(), lampSheet("phone", false));
}

QTEST_MAIN(tst_EndToEnd)
#include "tst_endtoend.moc"
