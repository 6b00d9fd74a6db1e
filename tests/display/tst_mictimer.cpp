// SPDX-License-Identifier: GPL-3.0-or-later
#include "probe.h"

#include "consolestate.h"
#include "mictimer.h"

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

// The microphone timer alone, on a label of its own, reading a console
// state that the test sets.
struct Alone
{
    ConsoleState console;
    QWidget window;
    QLabel *label = new QLabel(QStringLiteral("time"), &window);
    MicTimer mic{label, console};

    Alone() { mic.setElapsedSource(readFakeElapsed); }
    void micReport(int32_t on)
    {
        console.apply(ORVANE_MSG_MIC_ON, &on);
        mic.micReported();
    }
};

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
    void countKeptAcrossALoss_data();
    void countKeptAcrossALoss();
    void ticksAimedAtTheNextChange_data();
    void ticksAimedAtTheNextChange();
    void warningToldWhenItStartsAndEnds();

private:
    QLabel *label() const { return w->findChild<QLabel *>(QStringLiteral("label_mictime")); }
    MicTimer &mic() const { return w->micTimer(); }
    void micReport(int32_t value) { QVERIFY(consoleSends(ORVANE_MSG_MIC_ON, value)); }

    std::unique_ptr<MainWindow> w;
};

void tst_MicTimer::init()
{
    OrvaneFake::reset();
    w = std::make_unique<MainWindow>();
    P::stopTimers(*w);
    // The link's open asked for the state: the count runs.
    QVERIFY(mic().isLive());
    QVERIFY(mic().count().isValid());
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

    mic().setElapsedSource(readFakeElapsed);
    fakeElapsed = ms;
    micReport(1);
    mic().tick();
    QCOMPARE(label()->text(), text);
}

void tst_MicTimer::shownAndCountingAfterMicOn()
{
    QCOMPARE(label()->text(), QStringLiteral("time"));
    QVERIFY(linkComesUp(*w));
    P::stopTimers(*w);
    micReport(1);
    QVERIFY(mic().count().elapsed() < 1000);
    QCOMPARE(
        w->findChild<QLabel *>(QStringLiteral("label_micon"))->styleSheet(),
        QStringLiteral("image: url(:/resources/png/OrvaneMeterIcons2/signals/micon-active.png);"));
    mic().tick();
    QVERIFY(!label()->isHidden());
    QCOMPARE(label()->text(), QStringLiteral("00:00:00"));

    // The count goes on from the report, also while hidden.
    mic().setElapsedSource(readFakeElapsed);
    fakeElapsed = 65000;
    mic().tick();
    QVERIFY(!label()->isHidden());
    QCOMPARE(label()->text(), QStringLiteral("00:01:05"));
}

// QElapsedTimer compares its start times to the nanosecond, so a restart
// shows without waiting for the clock to move on.
void tst_MicTimer::secondMicOnKeepsCount()
{
    micReport(1);
    const QElapsedTimer first = mic().count();
    QVERIFY(first.isValid());
    const qint64 since = mic().keptSince();
    QVERIFY(since != 0);

    // The microphone was on already: the same count, the same start.
    micReport(1);
    const QElapsedTimer second = mic().count();
    QVERIFY(first == second);
    QCOMPARE(mic().keptSince(), since);

    // An off report neither stops nor restarts the count.
    micReport(0);
    QVERIFY(mic().count() == second);
    QVERIFY(mic().count().isValid());
    // Then on again: a new count.
    micReport(1);
    QVERIFY(second < mic().count());
}

// The text follows the count also while the label is hidden, so it is
// right at the moment the label shows again.
void tst_MicTimer::textFollowsWhileHidden()
{
    mic().setElapsedSource(readFakeElapsed);
    micReport(0);
    fakeElapsed = 65000;
    mic().tick();
    QVERIFY(label()->isHidden());
    QCOMPARE(label()->text(), QStringLiteral("00:01:05"));
    fakeElapsed = 3725000;
    mic().tick();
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
    w->setMonotonicClock(readFakeNs);
    fakeNs = int64_t(100) * 1000000000;
    QVERIFY(consoleSends(ORVANE_MSG_LEVELS, levels));
    QVERIFY(w->link().isOnline());
    micReport(1);
    mic().tick();
    QVERIFY(!label()->isHidden());
    const QElapsedTimer before = mic().count();
    const qint64 since = mic().keptSince();

    w->link().expire();
    QVERIFY(label()->isHidden());
    QVERIFY(!mic().displayTimer()->isActive());
    QVERIFY(mic().count() == before);

    // The first level report after the loss asks for the state again.
    fakeNs += int64_t(lossMs) * 1000000;
    QVERIFY(consoleSends(ORVANE_MSG_LEVELS, levels));
    QVERIFY(mic().displayTimer()->isActive());
    if (kept)
        QVERIFY(mic().count() == before);
    else
        QVERIFY(before < mic().count());
    mic().tick();
    QVERIFY(label()->isHidden());
    // While the microphone shows off, a kept count keeps its start for the
    // feeds; a new count has none yet.
    QCOMPARE(mic().keptSince(), kept ? since : qint64(0));
    micReport(1);
    mic().tick();
    QVERIFY(!label()->isHidden());
    QCOMPARE(mic().count() == before, kept);
    if (kept)
        QCOMPARE(mic().keptSince(), since);
}

void tst_MicTimer::hiddenAfterMicOff()
{
    QTimer *display = mic().displayTimer();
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

void tst_MicTimer::countKeptAcrossALoss_data()
{
    QTest::addColumn<int64_t>("quietNs");
    QTest::addColumn<bool>("kept");
    QTest::newRow("blip") << int64_t(0) << true;
    QTest::newRow("10 s") << int64_t(10) * 1000000000 << true;
    QTest::newRow("just over 10 s") << int64_t(10) * 1000000000 + 1 << false;
}

// The loss as the window passes it on: the label goes, the microphone shows
// off until the console says it again, and the state is asked for once the
// console answers after quietNs.
void tst_MicTimer::countKeptAcrossALoss()
{
    QFETCH(int64_t, quietNs);
    QFETCH(bool, kept);
    Alone a;
    a.mic.setElapsedSource(nullptr);
    a.mic.stateRequested(0);
    a.micReport(1);
    QVERIFY(!a.label->isHidden());
    const QElapsedTimer before = a.mic.count();
    const qint64 since = a.mic.since();
    QVERIFY(since != 0);

    a.mic.linkLost();
    a.console.dropMicrophone();
    QVERIFY(a.label->isHidden());
    QVERIFY(!a.mic.isLive());
    QVERIFY(!a.mic.displayTimer()->isActive());
    QVERIFY(a.mic.count() == before);

    a.mic.stateRequested(quietNs);
    QVERIFY(a.mic.isLive());
    QVERIFY(a.mic.displayTimer()->isActive());
    QCOMPARE(a.mic.count() == before, kept);
    QCOMPARE(a.mic.since(), qint64(0));
    QCOMPARE(a.mic.keptSince(), kept ? since : qint64(0));

    a.micReport(1);
    QVERIFY(!a.label->isHidden());
    QCOMPARE(a.mic.count() == before, kept);
    if (kept)
        QCOMPARE(a.mic.since(), since);
}

void tst_MicTimer::ticksAimedAtTheNextChange_data()
{
    QTest::addColumn<bool>("on");
    QTest::addColumn<int>("amberAfterS");
    QTest::addColumn<int>("flashAfterS");
    QTest::addColumn<qint64>("openMs");
    // Milliseconds to the tick; -1: none comes.
    QTest::addColumn<int>("displayMs");
    QTest::addColumn<int>("alertMs");

    QTest::newRow("mid-second") << true << 0 << 0 << qint64(65300) << 700 << -1;
    QTest::newRow("on the second") << true << 0 << 0 << qint64(65000) << 1000 << -1;
    QTest::newRow("amber within the second") << true << 60 << 0 << qint64(59600) << 400 << 400;
    QTest::newRow("amber for good") << true << 60 << 0 << qint64(61000) << 1000 << -1;
    QTest::newRow("flash edge") << true << 60 << 120 << qint64(120100) << 900 << 150;
    QTest::newRow("microphone off") << false << 60 << 120 << qint64(120100) << -1 << -1;
}

void tst_MicTimer::ticksAimedAtTheNextChange()
{
    QFETCH(bool, on);
    QFETCH(int, amberAfterS);
    QFETCH(int, flashAfterS);
    QFETCH(qint64, openMs);
    QFETCH(int, displayMs);
    QFETCH(int, alertMs);
    Alone a;
    a.mic.setAlertTimes({amberAfterS, flashAfterS});
    a.mic.stateRequested(0);
    fakeElapsed = 0;
    a.micReport(on ? 1 : 0);
    fakeElapsed = openMs;
    a.mic.tick();
    const auto aim = [](const QTimer *t) { return t->isActive() ? t->interval() : -1; };
    QCOMPARE(aim(a.mic.displayTimer()), displayMs);
    QCOMPARE(aim(a.mic.alertTimer()), alertMs);
}

// A screen reader is told once that the warning started, not at each change
// of its colour or at each edge of the flash, and once that it ended.
void tst_MicTimer::warningToldWhenItStartsAndEnds()
{
    Alone a;
    a.mic.setAlertTimes({60, 120});
    QSignalSpy told(&a.mic, &MicTimer::warningChanged);
    a.mic.stateRequested(0);
    fakeElapsed = 0;
    a.micReport(1);
    const QList<QVariant> started{true};
    const struct
    {
        qint64 ms;
        QList<QVariant> told;
    } steps[] = {{59999, {}},       {60000, started},  {60000, started}, {120000, started},
                 {120250, started}, {120500, started}, {121000, started}};
    for (const auto &step : steps) {
        fakeElapsed = step.ms;
        a.mic.tick();
        QList<QVariant> values;
        for (const QList<QVariant> &signal : told)
            values << signal.value(0);
        QCOMPARE(values, step.told);
    }
    a.micReport(1);
    QCOMPARE(told.count(), 1);
    a.micReport(0);
    QCOMPARE(told.count(), 2);
    QCOMPARE(told.at(1).value(0), QVariant(false));
}

QTEST_MAIN(tst_MicTimer)
#include "tst_mictimer.moc"
