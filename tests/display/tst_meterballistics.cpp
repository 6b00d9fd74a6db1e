// SPDX-License-Identifier: GPL-3.0-or-later
#include "probe.h"

#include "zelppmmeter.h"

#include <QtTest>

using P = MainWindowProbe;

class TestMeterBallistics : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void resetSetsFloorTargets();
    void riseInOneTick();
    void fallOfTwentyDb();
    void fullScaleFall();
    void smallFallInOneTick();
    void aboveFullScaleSchedulesNoRepaint();
    void clampAtFloorThenIdle();
    void silenceMarkers_data();
    void silenceMarkers();
    void silenceMarkerDrawn();

private:
    QList<ZELPPMMeter *> meters() const
    {
        Ui::MainWindow *ui = P::ui(*w);
        return {ui->ProgLeft, ui->ProgRight, ui->CrmLeft, ui->CrmRight};
    }
    void setTargets(double db)
    {
        P::levelProgLeft(*w) = db;
        P::levelProgRight(*w) = db;
        P::levelCrmLeft(*w) = db;
        P::levelCrmRight(*w) = db;
    }
    void ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            P::meterRelease(*w);
    }

    std::unique_ptr<MainWindow> w;
};

void TestMeterBallistics::init()
{
    OrvaneFake::reset();
    w = std::make_unique<MainWindow>();
    P::stopTimers(*w);
}

void TestMeterBallistics::cleanup()
{
    w.reset();
}

void TestMeterBallistics::resetSetsFloorTargets()
{
    QVERIFY(P::meterReleaseTimer(*w) != nullptr);
    setTargets(3.0);
    P::resetMeters(*w);
    QCOMPARE(P::levelProgLeft(*w).load(), -50.0);
    QCOMPARE(P::levelProgRight(*w).load(), -50.0);
    QCOMPARE(P::levelCrmLeft(*w).load(), -50.0);
    QCOMPARE(P::levelCrmRight(*w).load(), -50.0);
    // The meters themselves are left to fall.
    for (ZELPPMMeter *m : meters())
        QCOMPARE(m->getdBPosition(), -50.0);
}

void TestMeterBallistics::riseInOneTick()
{
    // A level report, as the console sends it: each meter gets its own bus.
    const float levels[6] = {-10.0f, -12.0f, 99.0f, 99.0f, -20.0f, -22.0f};
    QVERIFY(consoleSends(ORVANE_MSG_LEVELS, levels));
    P::stopTimers(*w);
    ticks(1);
    const QList<double> expected = {-10.0, -12.0, -20.0, -22.0};
    for (int i = 0; i < 4; ++i)
        QCOMPARE(meters()[i]->getdBPosition(), expected[i]);
}

void TestMeterBallistics::fallOfTwentyDb()
{
    setTargets(-10.0);
    ticks(1);
    setTargets(-30.0);
    ticks(150);
    for (ZELPPMMeter *m : meters())
        QVERIFY2(m->getdBPosition() > -30.0 + 0.01, "still falling after 150 ticks");
    ticks(1);
    for (ZELPPMMeter *m : meters())
        QVERIFY(qAbs(m->getdBPosition() + 30.0) < 1e-6);
    ticks(10);
    for (ZELPPMMeter *m : meters())
        QVERIFY(qAbs(m->getdBPosition() + 30.0) < 1e-6);
}

void TestMeterBallistics::fullScaleFall()
{
    setTargets(5.0);
    ticks(1);
    for (ZELPPMMeter *m : meters())
        QCOMPARE(m->getdBPosition(), 5.0);
    P::resetMeters(*w);
    ticks(413);
    for (ZELPPMMeter *m : meters())
        QVERIFY2(m->getdBPosition() > -50.0 + 0.01, "still falling after 413 ticks");
    ticks(1);
    for (ZELPPMMeter *m : meters())
        QVERIFY(qAbs(m->getdBPosition() + 50.0) < 1e-6);
}

void TestMeterBallistics::smallFallInOneTick()
{
    setTargets(-10.0);
    ticks(1);
    setTargets(-10.1);
    ticks(1);
    for (ZELPPMMeter *m : meters())
        QVERIFY(qAbs(m->getdBPosition() + 10.1) < 1e-6);
}

void TestMeterBallistics::aboveFullScaleSchedulesNoRepaint()
{
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    ZELPPMMeter *meter = P::ui(*w)->ProgLeft;
    EventCounter paints(meter, QEvent::Paint);
    QTRY_VERIFY(!P::backgroundRescale(*w));
    // The rescale asks for one more paint of the whole window; let it pass.
    QTest::qWait(50);
    paints.count = 0;

    setTargets(8.0);
    ticks(1);
    QTRY_COMPARE(paints.count, 1);
    QCOMPARE(meter->getdBPosition(), 5.0);

    // Reports of +8 dB keep coming; the full bar stands still.
    for (int i = 0; i < 20; ++i) {
        setTargets(8.0);
        ticks(1);
        QCOMPARE(meter->getdBPosition(), 5.0);
    }
    QTest::qWait(50);
    QCOMPARE(paints.count, 1);
}

void TestMeterBallistics::clampAtFloorThenIdle()
{
    ZELPPMMeter *meter = P::ui(*w)->ProgLeft;
    meter->storeLevel(-49.95);
    meter->CalculateMeter();
    P::levelProgLeft(*w) = -60.0;
    ticks(1);
    QCOMPARE(meter->getdBPosition(), -50.0);
    ticks(5);
    QCOMPARE(meter->getdBPosition(), -50.0);
}

void TestMeterBallistics::silenceMarkers_data()
{
    QTest::addColumn<int>("enabled");
    QTest::addColumn<int>("channel");
    QTest::addColumn<bool>("left");
    QTest::addColumn<bool>("right");

    // Before each row the left marker is on and the right one off.
    QTest::newRow("left") << 1 << 0 << true << false;
    QTest::newRow("right") << 1 << 1 << false << true;
    QTest::newRow("both") << 1 << 2 << true << true;
    QTest::newRow("other value keeps") << 1 << 5 << true << false;
    QTest::newRow("negative value keeps") << 1 << -1 << true << false;
    QTest::newRow("disabled") << 0 << 2 << false << false;
    QTest::newRow("enabled 2 is off") << 2 << 2 << false << false;
}

void TestMeterBallistics::silenceMarkers()
{
    QFETCH(int, enabled);
    QFETCH(int, channel);
    QFETCH(bool, left);
    QFETCH(bool, right);

    Ui::MainWindow *ui = P::ui(*w);
    P::silenceThreshold(*w) = -20;
    P::silenceEnabled(*w) = 1;
    P::silenceChannel(*w) = 0;
    P::onConfigSilenceDetection(*w);

    P::silenceThreshold(*w) = int8_t(-40);
    P::silenceEnabled(*w) = enabled;
    P::silenceChannel(*w) = channel;
    P::onConfigSilenceDetection(*w);

    QCOMPARE(ui->ProgLeft->getSilenceDetectionEnable(), left);
    QCOMPARE(ui->ProgRight->getSilenceDetectionEnable(), right);
    QCOMPARE(ui->ProgLeft->getSilenceDetectiondBPosition(), -40.0);
    QCOMPARE(ui->ProgRight->getSilenceDetectiondBPosition(), -40.0);
    QVERIFY(!ui->CrmLeft->getSilenceDetectionEnable());
    QVERIFY(!ui->CrmRight->getSilenceDetectionEnable());
}

void TestMeterBallistics::silenceMarkerDrawn()
{
    // The console's configuration message: threshold byte, channel, enable.
    unsigned char config[16] = {};
    config[0] = 0xD8; // -40 dB
    const int32_t both = 2;
    const int32_t on = 1;
    memcpy(config + 8, &both, 4);
    memcpy(config + 12, &on, 4);
    QVERIFY(consoleSends(ORVANE_MSG_SILENCE_CONFIG, config));

    Ui::MainWindow *ui = P::ui(*w);
    QCOMPARE(ui->ProgLeft->height(), 415);
    for (ZELPPMMeter *m : {ui->ProgLeft, ui->ProgRight}) {
        const QImage image = m->grab().toImage();
        QCOMPARE(image.pixelColor(6, 380), QColor(255, 0, 0));
        QVERIFY(image.pixelColor(6, 370) != QColor(255, 0, 0));
    }
    for (ZELPPMMeter *m : {ui->CrmLeft, ui->CrmRight})
        QVERIFY(m->grab().toImage().pixelColor(6, 380) != QColor(255, 0, 0));

    const int32_t offFlag = 0;
    memcpy(config + 12, &offFlag, 4);
    QVERIFY(consoleSends(ORVANE_MSG_SILENCE_CONFIG, config));
    for (ZELPPMMeter *m : {ui->ProgLeft, ui->ProgRight})
        QVERIFY(m->grab().toImage().pixelColor(6, 380) != QColor(255, 0, 0));
}

QTEST_MAIN(TestMeterBallistics)
#include "tst_meterballistics.moc"
