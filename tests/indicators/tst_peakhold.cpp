// SPDX-License-Identifier: GPL-3.0-or-later
#include "peakhold.h"

#include <QtTest>

// One report (a level at a time), then where the mark stands at later times.
struct Step
{
    qint64 at;
    double fed; // NaN: nothing reported
    // Expected at the time of the step, after its level has been fed.
    double mark;
};
Q_DECLARE_METATYPE(QVector<Step>)

class tst_PeakHold : public QObject
{
    Q_OBJECT

private slots:
    void holdsThenFalls_data();
    void holdsThenFalls();
};

void tst_PeakHold::holdsThenFalls_data()
{
    const double none = qQNaN();
    QTest::addColumn<QVector<Step>>("steps");
    // The hold ends at 2000; half a second later the mark has lost 6.65 dB, after a full second
    // 13.3 dB.
    QTest::newRow("held for 2 s, then 13.3 dB/s") << QVector<Step>{
        {0, -10, -10}, {2000, none, -10}, {2500, none, -16.65}, {3000, none, -23.3}};
    // Eight seconds of falling would take 106.4 dB off; the mark stops at -50 instead.
    QTest::newRow("falls no lower than the floor")
        << QVector<Step>{{0, -40, -40}, {2000, none, -40}, {10000, none, -50}};
    QTest::newRow("a lower level within the hold leaves the mark")
        << QVector<Step>{{0, -10, -10}, {1500, -20, -10}, {2000, none, -10}};
    // The -5 holds from 1000 to 3000, then falls for one second: -5 - 13.3 = -18.3.
    QTest::newRow("a higher level takes the mark and holds anew")
        << QVector<Step>{{0, -20, -20}, {1000, -5, -5}, {2900, none, -5}, {4000, none, -18.3}};
    // By 3000 the mark has dropped to -23.3, so -23 is above it and holds until 5000.
    QTest::newRow("a level that meets the falling mark holds it again")
        << QVector<Step>{{0, -10, -10}, {3000, -23, -23}, {5000, none, -23}};
    QTest::newRow("a steady tone keeps it still") << QVector<Step>{
        {0, -6, -6}, {1000, -6, -6}, {2000, -6, -6}, {3000, -6, -6}, {4900, none, -6}};
}

void tst_PeakHold::holdsThenFalls()
{
    QFETCH(QVector<Step>, steps);
    PeakHold hold;
    for (const Step &s : steps) {
        hold.feed(s.fed, s.at);
        // The fall is computed in floating point, hence a tolerance instead of an exact
        // comparison.
        QVERIFY2(qAbs(hold.level(s.at) - s.mark) < 1e-9,
                 qPrintable(QStringLiteral("at %1 ms: %2").arg(s.at).arg(hold.level(s.at))));
    }
}

QTEST_GUILESS_MAIN(tst_PeakHold)
#include "tst_peakhold.moc"
