// SPDX-License-Identifier: GPL-3.0-or-later
#include "probe.h"

#include "lampcolumn.h"
#include "mictimer.h"
#include "modulestrip.h"
#include "orvanefake.h"

#include <QElapsedTimer>
#include <QtTest>

#include <cerrno>

using OrvaneFake::Function;
using OrvaneFake::Payload;

namespace {

const std::vector<uint32_t> stateRequests{100, 96, 98, 73, 75, 111, 104, 101, 105, 102, 107, 112};

std::vector<uint8_t> levels(float db)
{
    return Payload().f32(db).f32(db).zeros(8).f32(db).f32(db).bytes();
}

std::vector<uint8_t> flag(int32_t value)
{
    return Payload().i32(value).bytes();
}

std::vector<uint8_t> eight(int32_t value)
{
    Payload p;
    for (int i = 0; i < 8; ++i)
        p.i32(value);
    return p.bytes();
}

std::vector<uint8_t> colours(int32_t on, int32_t alt, int32_t off)
{
    Payload p;
    for (int m = 0; m < 8; ++m)
        p.i32(on).i32(alt).i32(off);
    return p.bytes();
}

// A pixel of the bar under the emblem: green only on the online artwork.
QColor onlineBarPixel(MainWindow &w)
{
    return w.grab().toImage().pixelColor(879, 150);
}

} // namespace

class tst_LinkSupervision : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void unreachableConsoleTimesOutOnce();
    void steadyLevelsStayOnline();
    void lossAndReturn();
    void openFailureSaysWhy_data();
    void openFailureSaysWhy();
    void failedOpenIsTriedAgain();
};

void tst_LinkSupervision::init()
{
    clearSettingsStore();
    OrvaneFake::reset();
}

void tst_LinkSupervision::unreachableConsoleTimesOutOnce()
{
    QElapsedTimer clock;
    clock.start();
    MainWindow w;
    QSignalSpy timeouts(w.link().watchdog(), &QTimer::timeout);

    QTRY_COMPARE_WITH_TIMEOUT(timeouts.count(), 1, 3000);
    // A second without level reports, never less: a coarse timer would
    // declare the link lost up to 5 % early.
    QCOMPARE(w.link().watchdog()->timerType(), Qt::PreciseTimer);
    QVERIFY2(clock.elapsed() >= 1000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(!w.link().isOnline());
    // No console was ever heard: no time since which levels are missing.
    QCOMPARE(linkBanner(w)->detail(),
             QStringLiteral("No levels yet from the console at 127.0.0.1 on receive port 18150"));

    QTest::qWait(1500);
    QCOMPARE(timeouts.count(), 1);
    QCOMPARE(OrvaneFake::requestCodes(), stateRequests);
}

void tst_LinkSupervision::steadyLevelsStayOnline()
{
    MainWindow w;
    QSignalSpy changes(w.link().watchdog(), &QTimer::timeout);

    QVERIFY(OrvaneFake::deliverFromThread(ORVANE_MSG_LEVELS, levels(-20)));
    QTRY_VERIFY(w.link().isOnline());
    // Checked once a second, at the moment the last report gets too old.
    for (int i = 0; i < 6; ++i) {
        QTest::qWait(500);
        QVERIFY(w.link().isOnline());
        QVERIFY(OrvaneFake::deliverFromThread(ORVANE_MSG_LEVELS, levels(-20)));
    }
    QVERIFY(w.link().isOnline());
    // The voice-track tick runs at 400 ms while a module is flagged; with
    // none it has stopped after its first tick.
    QCOMPARE(w.moduleStrip().flashTimer()->interval(), 400);
    QVERIFY(!w.moduleStrip().flashTimer()->isActive());
    QCOMPARE(w.backdrop().artwork(), QStringLiteral(":/resources/png/background_online.png"));
    QCOMPARE(OrvaneFake::requestCodes(), stateRequests);
}

void tst_LinkSupervision::lossAndReturn()
{
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QSignalSpy timeouts(w.link().watchdog(), &QTimer::timeout);

    QVERIFY(OrvaneFake::deliverFromThread(ORVANE_MSG_LEVELS, levels(-6)));
    QVERIFY(OrvaneFake::deliverFromThread(ORVANE_MSG_MODULE_COLOURS, colours(2, 1, 0)));
    QVERIFY(OrvaneFake::deliverFromThread(ORVANE_MSG_MODULE_ON, eight(1)));
    for (uint32_t code : {101u, 102u, 105u, 107u, 112u})
        QVERIFY(OrvaneFake::deliverFromThread(code, flag(1)));
    QVERIFY(OrvaneFake::deliverFromThread(ORVANE_MSG_ON_AIR, Payload().i32(1).i32(1).bytes()));

    QTRY_VERIFY(w.link().isOnline());
    QTRY_COMPARE(label(w, "label_telring")->styleSheet(), lampSheet("phone", true));
    QTRY_VERIFY(label(w, "label_mictime")->isVisible());
    QCOMPARE(label(w, "label_onair1")->styleSheet(), lampSheet("onair1", true));
    QCOMPARE(w.moduleStrip().button(0)->styleSheet(),
             QStringLiteral("image: url(:/resources/png/OrvaneMeterIcons2/sunken/1-green.png);"));
    QCOMPARE(onlineBarPixel(w), QColor(0, 255, 0));

    // No more level reports: the link is declared lost once.
    QTRY_VERIFY_WITH_TIMEOUT(!w.link().isOnline(), 3000);
    QCOMPARE(timeouts.count(), 1);

    QCOMPARE(label(w, "label_telring")->styleSheet(), lampSheet("phone", true));
    QCOMPARE(label(w, "label_onair1")->styleSheet(), lampSheet("onair1", false));
    QCOMPARE(label(w, "label_onair2")->styleSheet(), lampSheet("onair2", false));
    QCOMPARE(w.lampColumn().nonStopButton()->styleSheet(), lampSheet("nonstop", false));
    QCOMPARE(label(w, "label_silence")->styleSheet(), lampSheet("silence", false));
    QCOMPARE(label(w, "label_micon")->styleSheet(), lampSheet("micon", false));
    QCOMPARE(label(w, "label_crmmute")->styleSheet(), lampSheet("crmmute", false));
    QVERIFY(!label(w, "label_mictime")->isVisible());
    for (int i = 0; i < 6; ++i)
        QCOMPARE(w.moduleStrip().button(i)->styleSheet(),
                 QStringLiteral("image: url(:/resources/png/OrvaneMeterIcons2/sunken/%1-grey.png);")
                     .arg(i + 1));
    QVERIFY(!w.moduleStrip().flashTimer()->isActive());
    QVERIFY(!w.micTimer().displayTimer()->isActive());
    QVERIFY(!w.lampColumn().silenceBlinkTimer()->isActive());
    QVERIFY(!w.link().watchdog()->isActive());
    QVERIFY(onlineBarPixel(w) != QColor(0, 255, 0));
    LinkBanner *banner = linkBanner(w);
    QVERIFY(banner->isVisible());
    QCOMPARE(banner->heading(), QStringLiteral("NO CONSOLE"));
    QVERIFY2(banner->detail().startsWith(
                 "No levels from the console at 127.0.0.1 on receive port 18150 since "),
             qPrintable(banner->detail()));
    // The open link is kept: the console is waited for, nothing is reopened.
    QVERIFY(!w.link().retryTimer()->isActive());
    QCOMPARE(OrvaneFake::count(Function::Open), 1);

    // Only the microphone and the levels are reset; the rest is kept for the
    // first redraw after the link returns.
    const QVariantMap state = MainWindowProbe::state(w);
    QCOMPARE(state.value("micOn").toInt(), 0);
    for (const char *level : {"levelProgLeft", "levelProgRight", "levelCrmLeft", "levelCrmRight"})
        QCOMPARE(state.value(level).toDouble(), -50.0);
    QCOMPARE(state.value("onAir1").toInt(), 1);
    QCOMPARE(state.value("telRing").toInt(), 1);
    QCOMPARE(state.value("moduleOn").toList().value(0).toInt(), 1);
    QCOMPARE(OrvaneFake::requestCodes(), stateRequests);

    // The next report brings the link back and asks for the whole state again.
    QVERIFY(OrvaneFake::deliverFromThread(ORVANE_MSG_LEVELS, levels(-6)));
    QTRY_VERIFY(w.link().isOnline());
    std::vector<uint32_t> twice = stateRequests;
    twice.insert(twice.end(), stateRequests.begin(), stateRequests.end());
    QCOMPARE(OrvaneFake::requestCodes(), twice);
    QVERIFY(w.link().watchdog()->isActive());
    QVERIFY(w.micTimer().displayTimer()->isActive());
    QCOMPARE(onlineBarPixel(w), QColor(0, 255, 0));
    QVERIFY(!banner->isVisible());
    QCOMPARE(timeouts.count(), 1);
}

void tst_LinkSupervision::openFailureSaysWhy_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("detail");

    QTest::newRow("port in use")
        << EADDRINUSE << "Receive port 18150 is in use, perhaps by another Talvix Meters";
    QTest::newRow("privileged port") << EACCES << "Receive port 18150 is reserved for the system";
    QTest::newRow("host not found") << ENOENT << "Host \"127.0.0.1\" not found";
    QTest::newRow("resolver away") << EAGAIN << "Host \"127.0.0.1\" could not be looked up";
    QTest::newRow("anything else")
        << EMFILE << "The link cannot be opened: " + QString(strerror(EMFILE));
}

void tst_LinkSupervision::openFailureSaysWhy()
{
    QFETCH(int, error);
    QFETCH(QString, detail);

    OrvaneFake::setOpenFails(true, error);
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    LinkBanner *banner = linkBanner(w);
    QVERIFY(banner->isVisible());
    QCOMPARE(banner->heading(), QStringLiteral("NO CONSOLE"));
    QCOMPARE(banner->detail(), detail);
}

void tst_LinkSupervision::failedOpenIsTriedAgain()
{
    OrvaneFake::setOpenFails(true);
    QElapsedTimer clock;
    clock.start();
    MainWindow w;
    QTimer *reopen = w.link().retryTimer();
    QVERIFY(reopen->isActive());
    QCOMPARE(reopen->interval(), 2000);

    // The first try again comes by itself after 2 s.
    QTRY_COMPARE_WITH_TIMEOUT(OrvaneFake::count(Function::Open), 2, 10000);
    // A coarse timer may fire up to 5 % early.
    QVERIFY2(clock.elapsed() >= 1900, qPrintable(QString::number(clock.elapsed())));
    // Each failure waits twice as long, up to 30 s; the later timeouts are
    // let out at once rather than waited for.
    for (int delay : {4000, 8000, 16000, 30000, 30000}) {
        QVERIFY(reopen->isActive());
        QCOMPARE(reopen->interval(), delay);
        const int opens = OrvaneFake::count(Function::Open);
        QVERIFY(QMetaObject::invokeMethod(reopen, "timeout"));
        QCOMPARE(OrvaneFake::count(Function::Open), opens + 1);
    }
    QVERIFY(OrvaneFake::requestCodes().empty());

    // The port is free: the next try opens the link, asks for the state and
    // waits for the console.
    OrvaneFake::setOpenFails(false);
    QVERIFY(QMetaObject::invokeMethod(reopen, "timeout"));
    QVERIFY(w.link().handle());
    QVERIFY(!reopen->isActive());
    QCOMPARE(OrvaneFake::requestCodes(), stateRequests);
    QCOMPARE(linkBanner(w)->detail(),
             QStringLiteral("Waiting for the console at 127.0.0.1 on receive port 18150"));
    QVERIFY(OrvaneFake::deliverFromThread(ORVANE_MSG_LEVELS, levels(-6)));
    QTRY_VERIFY(w.link().isOnline());
    QVERIFY(!linkBanner(w)->isVisible());
}

QTEST_MAIN(tst_LinkSupervision)
#include "tst_linksupervision.moc"
