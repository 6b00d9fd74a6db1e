// SPDX-License-Identifier: GPL-3.0-or-later
#include "micalert.h"

#include <QtTest>

// Checks which alert stage follows from an open time in milliseconds and two limits in seconds,
// and how long it is until that stage changes. Each row asks both questions about the same moment,
// so rows on either side of a limit pin down the exact millisecond of the switch. Declaring the
// metatype lets MicAlert values pass through the table's columns and QFETCH.
Q_DECLARE_METATYPE(MicAlert)

class tst_MicAlert : public QObject
{
    Q_OBJECT

private slots:
    void alert_data();
    void alert();
};

void tst_MicAlert::alert_data()
{
    QTest::addColumn<int>("amberAfterS");
    QTest::addColumn<int>("flashAfterS");
    QTest::addColumn<qint64>("openMs");
    QTest::addColumn<MicAlert>("expected");
    QTest::addColumn<qint64>("nextChangeMs");

    // A limit of 0 switches its stage off, and -1 says that no change lies ahead.
    QTest::newRow("off by default") << 0 << 0 << qint64(36000000) << MicAlert::None << qint64(-1);
    QTest::newRow("before amber") << 300 << 600 << qint64(299999) << MicAlert::None << qint64(1);
    QTest::newRow("amber") << 300 << 600 << qint64(300000) << MicAlert::Amber << qint64(300000);
    QTest::newRow("flash starts shown")
        << 300 << 600 << qint64(600000) << MicAlert::FlashShown << qint64(250);
    QTest::newRow("first 250 ms shown")
        << 300 << 600 << qint64(600249) << MicAlert::FlashShown << qint64(1);
    QTest::newRow("then 250 ms hidden")
        << 300 << 600 << qint64(600250) << MicAlert::FlashHidden << qint64(250);
    QTest::newRow("shown again at 500 ms")
        << 300 << 600 << qint64(600500) << MicAlert::FlashShown << qint64(250);
    // 4200750 - 600000 = 3600750 ms of flashing, which is 7201 full periods of 500 ms plus 250 ms:
    // the hidden half has just begun.
    QTest::newRow("an hour on, still in phase")
        << 300 << 600 << qint64(4200750) << MicAlert::FlashHidden << qint64(250);
    QTest::newRow("flash without amber")
        << 0 << 60 << qint64(59000) << MicAlert::None << qint64(1000);
    QTest::newRow("amber without flash")
        << 60 << 0 << qint64(3600000) << MicAlert::Amber << qint64(-1);
}

void tst_MicAlert::alert()
{
    QFETCH(int, amberAfterS);
    QFETCH(int, flashAfterS);
    QFETCH(qint64, openMs);
    QFETCH(MicAlert, expected);
    QFETCH(qint64, nextChangeMs);
    const MicAlertTimes times{amberAfterS, flashAfterS};
    QCOMPARE(micAlert(openMs, times), expected);
    QCOMPARE(msToNextMicAlertChange(openMs, times), nextChangeMs);
}

QTEST_GUILESS_MAIN(tst_MicAlert)
#include "tst_micalert.moc"
