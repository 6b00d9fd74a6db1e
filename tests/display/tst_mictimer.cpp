// SPDX-License-Identifier: GPL-3.0-or-later
#include "probe.h"

#include <QtTest>

using P = MainWindowProbe;

namespace {

qint64 fakeElapsed = 0;
qint64 readFakeElapsed()
{
    return fakeElapsed;
}

int64_t fakeNs = 0;
int64_t readFakeNs()
{
    return fakeNs;
}

} // namespace

class tst_MicTimer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void timeText_data();
    void timeText();
    void shownAndCountingAfterMicOn();
    void secondMicOnKeepsCount();
    void textFollowsWhileHidden();
    void countAcrossALoss_data();
    void countAcrossALoss();
    void hiddenAfterMicOff();

private:
    QLabel *label() const { return P::ui(*w)->label_mictime; }
    void micReport(int32_t value) { QVERIFY(consoleSends(ORVANE_MSG_MIC_ON, value)); }

    std::unique_ptr<MainWindow> w;
};

void tst_MicTimer::init()
{
    OrvaneFake::reset();
    w = std::make_unique<MainWindow>();
    P::stopTimers(*w);
    P::micElapsed(*w).start();
}

void tst_MicTimer::cleanup()
{
    w.reset();
}

void tst_MicTimer::timeText_data()
{
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("text");

    QTest::newRow("zero") << qint64(0) << "00:00:00";
    QTest::newRow("just under a second") << qint64(999) << "00:00:00";
    QTest::newRow("65 s") << qint64(65000) << "00:01:05";
    QTest::newRow("last second of an hour") << qint64(3599999) << "00:59:59";
    QTest::newRow("23:59:59") << qint64(86399000) << "23:59:59";
    QTest::newRow("24 h wraps") << qint64(86400000) << "00:00:00";
    QTest::newRow("25 h 1 min 1 s") << qint64(90061000) << "01:01:01";
    QTest::newRow("a week and 5 s") << qint64(7LL * 86400000 + 5000) << "00:00:05";
}

void tst_MicTimer::timeText()
{
    QFETCH(qint64, ms);
    QFETCH(QString, text);

    P::setMicElapsedSource(*w, readFakeElapsed);
    fakeElapsed = ms;
    P::micOn(*w) = 1;
    P::onShowMicTimer(*w);
    QCOMPARE(label()->text(), text);
}

void tst_MicTimer::shownAndCountingAfterMicOn()
{
    QCOMPARE(label()->text(), QStringLiteral("time"));
    QVERIFY(linkComesUp(*w));
    P::stopTimers(*w);
    micReport(1);
    QVERIFY(P::micElapsed(*w).elapsed() < 1000);
    QCOMPARE(
        P::ui(*w)->label_micon->styleSheet(),
        QStringLiteral("image: url(:/resources/png/OrvaneMeterIcons2/signals/micon-active.png);"));
    P::onShowMicTimer(*w);
    QVERIFY(!label()->isHidden());
    QCOMPARE(label()->text(), QStringLiteral("00:00:00"));

    // The count goes on from the report, also while hidden.
    P::setMicElapsedSource(*w, readFakeElapsed);
    fakeElapsed = 65000;
    P::onShowMicTimer(*w);
    QVERIFY(!label()->isHidden());
    QCOMPARE(label()->text(), QStringLiteral("00:01:05"));
}

// QElapsedTimer compares its start times to the nanosecond, so a restart
// shows without waiting for the clock to move on.
void tst_MicTimer::secondMicOnKeepsCount()
{
    micReport(1);
    const QElapsedTimer first = P::micElapsed(*w);
    QVERIFY(first.isValid());
    const qint64 since = P::feedMicSince(*w);
    QVERIFY(since != 0);

    // The microphone was on already: the same count, the same start.
    micReport(1);
    const QElapsedTimer second = P::micElapsed(*w);
    QVERIFY(first == second);
    QCOMPARE(P::feedMicSince(*w), since);

    // An off report neither stops nor restarts the count.
    micReport(0);
    QVERIFY(P::micElapsed(*w) == second);
    QVERIFY(P::micElapsed(*w).isValid());
    // Then on again: a new count.
    micReport(1);
    QVERIFY(second < P::micElapsed(*w));
}

// The text follows the count also while the label is hidden, so it is
// right at the moment the label shows again.
void tst_MicTimer::textFollowsWhileHidden()
{
    P::setMicElapsedSource(*w, readFakeElapsed);
    P::micOn(*w) = 0;
    fakeElapsed = 65000;
    P::onShowMicTimer(*w);
    QVERIFY(label()->isHidden());
    QCOMPARE(label()->text(), QStringLiteral("00:01:05"));
    fakeElapsed = 3725000;
    P::onShowMicTimer(*w);
    QCOMPARE(label()->text(), QStringLiteral("01:02:05"));
}

void tst_MicTimer::countAcrossALoss_data()
{
    QTest::addColumn<int>("lossMs");
    QTest::addColumn<bool>("kept");
    QTest::newRow("at once") << 0 << true;
    QTest::newRow("2-s loss") << 2000 << true;
    QTest::newRow("10-s loss") << 10000 << true;
    QTest::newRow("15-s loss") << 15000 << false;
}

// After a short loss a microphone still on keeps its count and its start in
// the feeds; after a longer one the count starts again when the state is
// asked for. The label comes back with the console's microphone report.
void tst_MicTimer::countAcrossALoss()
{
    QFETCH(int, lossMs);
    QFETCH(bool, kept);
    const float levels[6] = {-20.0f, -20.0f, 0.0f, 0.0f, -20.0f, -20.0f};
    P::setMonotonicNs(*w, readFakeNs);
    fakeNs = int64_t(100) * 1000000000;
    QVERIFY(consoleSends(ORVANE_MSG_LEVELS, levels));
    QVERIFY(P::online(*w));
    micReport(1);
    P::onShowMicTimer(*w);
    QVERIFY(!label()->isHidden());
    const QElapsedTimer before = P::micElapsed(*w);
    const qint64 since = P::feedMicSince(*w);

    P::onKeepAliveTimeout(*w);
    QVERIFY(label()->isHidden());
    QVERIFY(!P::micDisplayTimer(*w)->isActive());
    QVERIFY(P::micElapsed(*w) == before);

    // The first level report after the loss asks for the state again.
    fakeNs += int64_t(lossMs) * 1000000;
    QVERIFY(consoleSends(ORVANE_MSG_LEVELS, levels));
    QVERIFY(P::micDisplayTimer(*w)->isActive());
    if (kept)
        QVERIFY(P::micElapsed(*w) == before);
    else
        QVERIFY(before < P::micElapsed(*w));
    P::onShowMicTimer(*w);
    QVERIFY(label()->isHidden());
    // While the microphone shows off, a kept count keeps its start for the
    // feeds; a new count has none yet.
    QCOMPARE(P::feedMicSince(*w), kept ? since : qint64(0));
    micReport(1);
    P::onShowMicTimer(*w);
    QVERIFY(!label()->isHidden());
    QCOMPARE(P::micElapsed(*w) == before, kept);
    if (kept)
        QCOMPARE(P::feedMicSince(*w), since);
}

void tst_MicTimer::hiddenAfterMicOff()
{
    QTimer *display = P::micDisplayTimer(*w);
    display->start(100);
    micReport(1);
    QTRY_VERIFY(!label()->isHidden());
    // Aimed at the next whole second of the open time.
    QVERIFY(display->isActive());
    QVERIFY(display->interval() <= 1000);

    micReport(0);
    QTRY_VERIFY(label()->isHidden());

    // Back on: shown again from zero.
    micReport(1);
    QTRY_VERIFY(!label()->isHidden());
    QCOMPARE(label()->text().left(7), QStringLiteral("00:00:0"));
}

QTEST_MAIN(tst_MicTimer)
#include "tst_mictimer.moc"
