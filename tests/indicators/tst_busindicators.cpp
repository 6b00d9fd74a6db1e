// SPDX-License-Identifier: GPL-3.0-or-later
#include "busindicators.h"

#include <QtTest>

// Feeds left and right levels to an OverCounter and a PeakReadout and checks what they report. The
// cases for counting are table rows, each replayed by overs() into a fresh counter; the other
// tests are steps on a single object, so the order of their feeds matters. PeakReadout gets the
// time as an argument, so the tests pass made-up milliseconds and need not wait.
class tst_BusIndicators : public QObject
{
    Q_OBJECT

private slots:
    void overs_data();
    void overs();
    void resetWhileOver();
    void readoutHighestOfBoth();
    void readoutResetsItself();
};

void tst_BusIndicators::overs_data()
{
    QTest::addColumn<double>("threshold");
    // Left and right of each report, in turn.
    QTest::addColumn<QVector<double>>("levels");
    QTest::addColumn<int>("count");

    QTest::newRow("none") << 0.0 << QVector<double>{-10, -10, -3, -2} << 0;
    QTest::newRow("at the threshold is not over") << 0.0 << QVector<double>{0, 0} << 0;
    QTest::newRow("a long over is one") << 0.0 << QVector<double>{1, -5, 2, 3, 0.5, 0.5} << 1;
    // As pairs: (1, -5) is over, (-1, -1) ends it, (-5, 2) is over again, (-1, -1) ends that, and
    // (0.1, -9) is the third. Either side above the threshold is enough.
    QTest::newRow("each rise after a fall")
        << 0.0 << QVector<double>{1, -5, -1, -1, -5, 2, -1, -1, 0.1, -9} << 3;
    QTest::newRow("from left to right without a fall is one")
        << 0.0 << QVector<double>{1, -5, -5, 1} << 1;
    QTest::newRow("threshold of the setting")
        << -6.0 << QVector<double>{-5, -50, -7, -7, -5.9, -9} << 2;
    QTest::newRow("NaN is no level") << 0.0 << QVector<double>{qQNaN(), qQNaN(), 1, qQNaN()} << 1;
}

void tst_BusIndicators::overs()
{
    QFETCH(double, threshold);
    QFETCH(QVector<double>, levels);
    QFETCH(int, count);
    OverCounter over;
    over.setThreshold(threshold);
    // Takes two levels per report; the bound on i + 1 keeps a left level without its right one
    // from being read past the end.
    for (int i = 0; i + 1 < levels.size(); i += 2)
        over.feed(levels[i], levels[i + 1]);
    QCOMPARE(over.count(), count);
    QCOMPARE(over.lit(), count > 0);
}

void tst_BusIndicators::resetWhileOver()
{
    OverCounter over;
    over.feed(3, 3);
    over.feed(-3, -3);
    over.feed(3, 3);
    QCOMPARE(over.count(), 2);
    over.reset();
    QVERIFY(!over.lit());
    // Still over at the next report: lit again, and counted, never lit at 0.
    QVERIFY(over.feed(2, 2));
    QCOMPARE(over.count(), 1);
}

void tst_BusIndicators::readoutHighestOfBoth()
{
    PeakReadout readout;
    // A level of -50 is too low to become a peak, while the -40 fed after the reset does become
    // one.
    QVERIFY(!readout.feed(-50, -60, 0));
    QVERIFY(!readout.hasPeak());
    QVERIFY(readout.feed(-20, -12.34, 10));
    QVERIFY(!readout.feed(-30, -13, 20));
    QVERIFY(readout.feed(-3.5, -50, 30));
    QCOMPARE(readout.peak(), -3.5);
    readout.reset();
    QVERIFY(!readout.hasPeak());
    QVERIFY(readout.feed(-40, -41, 40));
    QCOMPARE(readout.peak(), -40.0);
}

void tst_BusIndicators::readoutResetsItself()
{
    PeakReadout readout;
    readout.setResetAfterMs(5000);
    readout.feed(-6, -6, 0);
    // A new highest level starts the time again; a lower one does not.
    readout.feed(-3, -3, 4000);
    // The -3 came at 4000, so its 5000 ms run out at 9000; this is the last millisecond at which
    // it stands.
    readout.feed(-10, -10, 8999);
    QCOMPARE(readout.peak(), -3.0);
    // The report that triggers the reset also supplies the new peak, so -10 shows at once and is
    // timed from 9000.
    QVERIFY(readout.feed(-10, -10, 9000));
    QCOMPARE(readout.peak(), -10.0);
    // Without any level, the reset still comes on time.
    QVERIFY(readout.feed(qQNaN(), -qInf(), 14000));
    QVERIFY(!readout.hasPeak());
}

QTEST_GUILESS_MAIN(tst_BusIndicators)
#include "tst_busindicators.moc"
