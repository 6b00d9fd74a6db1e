// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include "frameslots.h"

// Feeds report times in ms to a FrameSlots and checks the slot it gives after a time t. Where the
// reports set no pace, the expected slot is the next multiple of the display period: after 100 ms
// that is 7 * 16666666 ns. Reports 40 ms apart move it to 2 ms past a report plus a multiple of 20
// ms. A data row builds its own object, so no pace carries over.
class tst_FrameSlots : public QObject
{
    Q_OBJECT

private slots:
    void after_data();
    void after();
};

static qint64 ms(double m)
{
    return qint64(m * 1e6);
}

void tst_FrameSlots::after_data()
{
    QTest::addColumn<QVector<double>>("reports");
    // Reports that came and were not read before the last one.
    QTest::addColumn<int>("unread");
    QTest::addColumn<qint64>("t");
    QTest::addColumn<qint64>("slot");

    // A 60 Hz display.
    const qint64 display = 16666666;
    const QVector<double> steady{0, 40, 80, 120};
    QTest::newRow("no report: the display's period")
        << QVector<double>{} << 0 << ms(100) << 7 * display;
    QTest::newRow("one report: no pace yet") << QVector<double>{0} << 0 << ms(10) << display;
    QTest::newRow("25/s: a frame woken by the report") << steady << 0 << ms(120.5) << ms(142);
    QTest::newRow("25/s: the frame of the report") << steady << 0 << ms(122) << ms(142);
    QTest::newRow("25/s: then the next report's") << steady << 0 << ms(142) << ms(162);
    QTest::newRow("25/s: missing reports go on") << steady << 0 << ms(400) << ms(402);
    QTest::newRow("50/s: one frame a report")
        << QVector<double>{0, 20, 40} << 0 << ms(42) << ms(62);
    QTest::newRow("100/s: the display's period")
        << QVector<double>{0, 10, 20, 30, 40} << 0 << ms(41) << 3 * display;
    // The late gap of 50 ms moves the pace by an eighth of the excess: 40 + 10 / 8 = 41.25. Half
    // of that is 20.625, and 130 + 2 + 20.625 = 152.625.
    QTest::newRow("a late report: the pace smoothed")
        << QVector<double>{0, 40, 80, 130} << 0 << ms(132) << ms(152.625);
    QTest::newRow("a report unread: the same pace")
        << QVector<double>{0, 40, 120} << 1 << ms(122) << ms(142);
    QTest::newRow("a pause of the link: no pace")
        << QVector<double>{0, 40, 2040} << 0 << ms(2042) << ms(2062);
}

void tst_FrameSlots::after()
{
    QFETCH(QVector<double>, reports);
    QFETCH(int, unread);
    QFETCH(qint64, t);
    QFETCH(qint64, slot);

    FrameSlots frames;
    frames.setDisplayPeriod(16666666);
    // The last report alone carries the unread ones in its count, so 80 ms for two reports still
    // means a pace of 40 ms.
    for (int i = 0; i < reports.size(); ++i)
        frames.report(ms(reports[i]), i + 1 == reports.size() ? 1 + unread : 1);
    QCOMPARE(frames.after(t), slot);
}

QTEST_APPLESS_MAIN(tst_FrameSlots)
#include "tst_frameslots.moc"
