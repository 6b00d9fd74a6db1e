// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include "frameslots.h"

// Checks which frame time FrameSlots gives for a moment t once a list of reports has been fed in.
// QtTest pairs after_data() with after() by name; each row gets a fresh FrameSlots, so rows share
// no state. Times are written in milliseconds and compared exactly in nanoseconds. Rows paced by
// reports expect slots that start 2 ms after the last report and divide the report period evenly.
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
    // The slot for the frame after one at t, rather than the first after t.
    QTest::addColumn<bool>("fromFrame");
    QTest::addColumn<qint64>("slot");
    // The operator's limit of frames per second; 0: none.
    QTest::addColumn<int>("limit");

    // A 60 Hz display.
    const qint64 display = 16666666;
    const QVector<double> steady{0, 40, 80, 120};
    // Six periods are 99,999,996 ns, just short of 100 ms, so the seventh is the first slot after
    // t.
    QTest::newRow("no report: the display's period")
        << QVector<double>{} << 0 << ms(100) << false << 7 * display << 0;
    QTest::newRow("one report: no pace yet")
        << QVector<double>{0} << 0 << ms(10) << false << display << 0;
    // Slots lie at 122, 142 and 162 ms. A frame at 120.5 already counts as the one for 122, so the
    // answer is 142.
    QTest::newRow("25/s: a frame woken by the report")
        << steady << 0 << ms(120.5) << false << ms(142) << 0;
    QTest::newRow("25/s: the frame of the report")
        << steady << 0 << ms(122) << false << ms(142) << 0;
    QTest::newRow("25/s: then the next report's")
        << steady << 0 << ms(142) << false << ms(162) << 0;
    QTest::newRow("25/s: missing reports go on") << steady << 0 << ms(400) << false << ms(402) << 0;
    QTest::newRow("50/s: one frame a report")
        << QVector<double>{0, 20, 40} << 0 << ms(42) << false << ms(62) << 0;
    // 28 ms is 1.68 display periods, nearest to two frames, so slots are 14 ms apart: 86 + 14 =
    // 100.
    QTest::newRow("35/s: two frames a report")
        << QVector<double>{0, 28, 56, 84} << 0 << ms(86) << false << ms(100) << 0;
    QTest::newRow("100/s: the display's period")
        << QVector<double>{0, 10, 20, 30, 40} << 0 << ms(41) << false << 3 * display << 0;
    // The 50 ms gap moves the pace by an eighth of the difference, 40 + 10 / 8 = 41.25; half of
    // that after 132 is 152.625.
    QTest::newRow("a late report: the pace smoothed")
        << QVector<double>{0, 40, 80, 130} << 0 << ms(132) << false << ms(152.625) << 0;
    QTest::newRow("a report unread: the same pace")
        << QVector<double>{0, 40, 120} << 1 << ms(122) << false << ms(142) << 0;
    QTest::newRow("a pause of the link: no pace")
        << QVector<double>{0, 40, 2040} << 0 << ms(2042) << false << ms(2062) << 0;
    const QVector<double> late{0, 40, 80, 120, 164};
    QTest::newRow("a late report read between: next slot soon")
        << late << 0 << ms(182) << false << ms(186.25) << 0;
    // A pace of 40.5 puts slots at 166, 186.25 and 206.5. From a frame at 182 the slot 4.25 ms
    // later is too near and is passed over.
    QTest::newRow("a late report read between: frames kept apart")
        << late << 0 << ms(182) << true << ms(206.5) << 0;
    QTest::newRow("100/s: a woken frame just before the period's")
        << QVector<double>{0, 10, 20, 30, 40} << 0 << ms(49) << true << 4 * display << 0;
    QTest::newRow("25/s: the frame of the report, from the frame")
        << steady << 0 << ms(122) << true << ms(142) << 0;
    QTest::newRow("25/s, at most 25 frames: one frame a report")
        << steady << 0 << ms(122) << false << ms(162) << 25;
    // The limit allows one frame per 26.3 ms; 40 / 26.3 is 1.52, and rounding up to two would give
    // 50 frames a second.
    QTest::newRow("25/s, at most 38 frames: still one, rounded down")
        << steady << 0 << ms(122) << false << ms(162) << 38;
    QTest::newRow("35/s, at most 30 frames: on the limit's period")
        << QVector<double>{0, 28, 56, 84} << 0 << ms(86) << false << 3 * qint64(33333333) << 30;
    QTest::newRow("no report, at most 10 frames: the limit's period")
        << QVector<double>{} << 0 << ms(100) << false << ms(200) << 10;
    QTest::newRow("25/s, at most 25 frames, from the frame")
        << steady << 0 << ms(150) << true << ms(202) << 25;
}

void tst_FrameSlots::after()
{
    QFETCH(QVector<double>, reports);
    QFETCH(int, unread);
    QFETCH(qint64, t);
    QFETCH(bool, fromFrame);
    QFETCH(qint64, slot);
    QFETCH(int, limit);

    FrameSlots frames;
    frames.setDisplayPeriod(16666666);
    frames.setLeastSpacing(limit > 0 ? 1000000000 / limit : 0);
    // The last report alone carries the unread ones: a gap of 80 ms with a count of two still
    // means a pace of 40 ms.
    for (int i = 0; i < reports.size(); ++i)
        frames.report(ms(reports[i]), i + 1 == reports.size() ? 1 + unread : 1);
    QCOMPARE(fromFrame ? frames.next(t) : frames.after(t), slot);
}

QTEST_APPLESS_MAIN(tst_FrameSlots)
#include "tst_frameslots.moc"
