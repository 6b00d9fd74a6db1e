// SPDX-License-Identifier: GPL-3.0-or-later
#include <QSignalSpy>
#include <QtTest>

#include "widgettest.h"
#include "zelanalogclock.h"
#include "zeldigitalclock.h"
#include "zelsecondticker.h"

namespace {

const QDate day(2026, 12, 18);

QDateTime at(int h, int m, int s, int ms)
{
    return QDateTime(day, QTime(h, m, s, ms));
}

} // namespace

class tst_ZELSecondTicker : public QObject
{
    Q_OBJECT

private slots:
    void aimsAtTheNextSecond_data();
    void aimsAtTheNextSecond();
    void earlyWakeIsAimedAgain();
    void timeJump();
    void oneReadingASecond();

private:
    FakeClock clock;
};

void tst_ZELSecondTicker::aimsAtTheNextSecond_data()
{
    QTest::addColumn<int>("msec");
    QTest::addColumn<int>("wait");

    QTest::newRow("on the boundary") << 0 << 1000;
    QTest::newRow("just after") << 1 << 999;
    QTest::newRow("middle") << 500 << 500;
    QTest::newRow("last millisecond") << 999 << 1;
}

// The timer counts on another clock than the wall clock, so its wait is
// taken anew at every second from the wall clock's own milliseconds.
void tst_ZELSecondTicker::aimsAtTheNextSecond()
{
    QFETCH(int, msec);
    QFETCH(int, wait);

    clock.set(at(10, 0, 7, msec));
    ZELSecondTicker ticker;
    QSignalSpy seconds(&ticker, &ZELSecondTicker::secondChanged);
    QVERIFY(ticker.remainingMs() <= wait);
    QVERIFY(ticker.remainingMs() >= wait - 5);

    // Fired on time: the clocks are told, and the next second is aimed at.
    clock.set(at(10, 0, 8, 2));
    QVERIFY(QMetaObject::invokeMethod(&ticker, "onTimer"));
    QCOMPARE(seconds.count(), 1);
    QVERIFY(ticker.remainingMs() <= 998);
    QVERIFY(ticker.remainingMs() >= 993);
}

void tst_ZELSecondTicker::earlyWakeIsAimedAgain()
{
    clock.set(at(10, 0, 7, 0));
    ZELSecondTicker ticker;
    QSignalSpy seconds(&ticker, &ZELSecondTicker::secondChanged);

    // A timer 3 ms early would show the old second once more.
    clock.set(at(10, 0, 7, 997));
    QVERIFY(QMetaObject::invokeMethod(&ticker, "onTimer"));
    QCOMPARE(seconds.count(), 0);
    QVERIFY(ticker.remainingMs() <= 3);
}

// Setting the system time shows the new time at once and aims at the new
// time's next second, whichever way the time went.
void tst_ZELSecondTicker::timeJump()
{
    clock.set(at(10, 0, 7, 300));
    ZELSecondTicker *ticker = ZELSecondTicker::instance();
    ZELDigitalClock face;
    face.resize(300, 120);
    QSignalSpy seconds(ticker, &ZELSecondTicker::secondChanged);

    for (const QDateTime &moment : {at(15, 30, 10, 900), at(9, 59, 1, 250)}) {
        clock.set(moment);
        ticker->timeWasSet();
        QVERIFY(ticker->remainingMs() <= 1000 - moment.time().msec());
        QVERIFY(ticker->remainingMs() >= 1000 - moment.time().msec() - 5);
        const QImage shown = face.grab().toImage();
        ZELDigitalClock fresh;
        fresh.resize(300, 120);
        QCOMPARE(shown, fresh.grab().toImage());
    }
    QCOMPARE(seconds.count(), 2);
}

// Each reading converts to local time and looks at the zone file: the ticker
// reads once a second and hands that reading to every clock.
void tst_ZELSecondTicker::oneReadingASecond()
{
    clock.set(at(10, 0, 7, 300));
    ZELSecondTicker *ticker = ZELSecondTicker::instance();
    ZELDigitalClock digital;
    ZELAnalogClock analog;
    digital.resize(300, 120);
    analog.resize(200, 200);
    QSignalSpy seconds(ticker, &ZELSecondTicker::secondChanged);

    const QDateTime next = at(10, 0, 8, 1);
    clock.set(next);
    clock.takeReads();
    QVERIFY(QMetaObject::invokeMethod(ticker, "onTimer"));
    QCOMPARE(clock.takeReads(), 1);
    QCOMPARE(seconds.count(), 1);
    QCOMPARE(seconds.at(0).at(0).toDateTime(), next);

    // What the clocks show is that reading, as if each had read it.
    ZELDigitalClock fresh;
    fresh.resize(300, 120);
    QCOMPARE(digital.grab().toImage(), fresh.grab().toImage());
    ZELAnalogClock freshAnalog;
    freshAnalog.resize(200, 200);
    QCOMPARE(analog.grab().toImage(), freshAnalog.grab().toImage());
}

QTEST_MAIN(tst_ZELSecondTicker)
#include "tst_zelsecondticker.moc"
