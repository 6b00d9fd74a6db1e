// SPDX-License-Identifier: GPL-3.0-or-later
#include "meterframes.h"

#include "busmarks.h"
#include "consolestate.h"
#include "displaysettings.h"
#include "zelbadge.h"
#include "zelppmmeter.h"

#include <QTimer>
#include <QtTest>

#include <thread>

// The frames through their own face, with the console state they read, four
// bare meters and their bus marks: the wake decision of a report and the fall
// at a loss.
class tst_MeterFrames : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void reportWakesTheFrames_data();
    void reportWakesTheFrames();
    void readoutWakesTheFrames_data();
    void readoutWakesTheFrames();
    void lossFallsFromWhereTheBarsStand();

private:
    // A level report as the library's thread hands it on: into the console
    // state, then to the frames, at the fake clock's time.
    void report(double db)
    {
        const float payload[6] = {float(db), float(db), 0.0f, 0.0f, float(db), float(db)};
        console->apply(ORVANE_MSG_LEVELS, payload, now);
        frames->levelsReported(console->newestLevels().levels, now);
    }
    // The over marks count above this threshold from the next report on.
    void countOversAbove(double db)
    {
        DisplaySettings settings;
        settings.overMark = true;
        settings.overThresholdDb = db;
        marks->apply(settings);
    }
    // Whatever frame the report asked for; the frame timer's own frames
    // come only where the test runs them.
    void queuedFrames()
    {
        QCoreApplication::processEvents();
        frames->timer()->stop();
    }
    double shown() const { return bars[0]->getdBPosition(); }
    static int64_t fakeNow() { return now; }
    static int64_t ms(double m) { return int64_t(m * 1e6); }
    static inline int64_t now = 0;

    std::unique_ptr<ConsoleState> console;
    std::unique_ptr<QWidget> window;
    std::array<ZELPPMMeter *, 4> bars{};
    BusMarks *marks = nullptr;
    std::unique_ptr<MeterFrames> frames;
};

void tst_MeterFrames::init()
{
    now = ms(100000);
    console = std::make_unique<ConsoleState>();
    window = std::make_unique<QWidget>();
    window->resize(400, 400);
    for (size_t i = 0; i < bars.size(); ++i) {
        bars[i] = new ZELPPMMeter(window.get());
        bars[i]->setGeometry(int(i) * 50, 0, 40, 380);
    }
    marks = new BusMarks(window.get(), bars, window.get());
    countOversAbove(0.0);
    frames = std::make_unique<MeterFrames>(window.get(), bars, *console, &fakeNow);
    frames->setBusMarks(marks);
}

void tst_MeterFrames::cleanup()
{
    frames.reset();
    window.reset();
    console.reset();
}

void tst_MeterFrames::reportWakesTheFrames_data()
{
    QTest::addColumn<bool>("falling");
    QTest::addColumn<double>("after");
    QTest::addColumn<bool>("marksChanged");
    // Where the falling bars' frame clock aims its next frame, from the
    // report's time, in ms.
    QTest::addColumn<double>("aimedIn");
    QTest::addColumn<bool>("wakes");

    // At rest any change asks for a frame, the same level none; a mark
    // that changed asks for one whatever the levels do. While a bar falls
    // the frame clock runs, and a rise waits for the frame it aims at only
    // if that comes soon.
    QTest::newRow("at rest, the same level") << false << -20.0 << false << 0.0 << false;
    QTest::newRow("at rest, a rise") << false << -10.0 << false << 0.0 << true;
    QTest::newRow("at rest, a fall") << false << -30.0 << false << 0.0 << true;
    QTest::newRow("at rest, a mark changed") << false << -20.0 << true << 0.0 << true;
    QTest::newRow("falling, a rise just before a frame") << true << 0.0 << false << 1.0 << false;
    QTest::newRow("falling, a rise after a late frame") << true << 0.0 << false << -1.0 << true;
}

void tst_MeterFrames::reportWakesTheFrames()
{
    QFETCH(bool, falling);
    QFETCH(double, after);
    QFETCH(bool, marksChanged);
    QFETCH(double, aimedIn);
    QFETCH(bool, wakes);

    report(-20.0);
    queuedFrames();
    QCOMPARE(shown(), -20.0);
    QVERIFY(!frames->running());
    if (falling) {
        now += ms(1);
        report(-40.0);
        queuedFrames();
        QVERIFY(frames->running());
        now = frames->nextFrameNs() - ms(aimedIn);
    }

    // The same level is an over once the threshold is below it.
    if (marksChanged)
        countOversAbove(after - 1.0);
    const quint64 before = frames->frameCount();
    // From a thread of its own, as the library reports.
    std::thread library([&] { report(after); });
    library.join();
    queuedFrames();
    QCOMPARE(frames->frameCount() > before, wakes);
    if (marksChanged)
        QCOMPARE(marks->overMark(0)->text(), QStringLiteral("OVER 1"));
    // A rise is shown by that frame; a fall starts there.
    if (wakes && after > -20.0)
        QCOMPARE(shown(), after);
}

void tst_MeterFrames::readoutWakesTheFrames_data()
{
    QTest::addColumn<double>("before");
    QTest::addColumn<int>("resetSeconds");
    QTest::addColumn<double>("after");
    QTest::addColumn<bool>("wakes");
    QTest::addColumn<QString>("shows");

    // No bar moves for these reports, and the readout must show them all
    // the same: the bars stand on the scale's top (+5), or at the level
    // that the readout reset itself from.
    const QString minus(QChar(0x2212));
    QTest::newRow("above the top, higher") << 6.0 << 0 << 7.0 << true << QStringLiteral("+7.0 dB");
    QTest::newRow("above the top, the same")
        << 6.0 << 0 << 6.0 << false << QStringLiteral("+6.0 dB");
    QTest::newRow("reset itself, the same level")
        << -20.0 << 1 << -20.0 << true << QString(minus + QStringLiteral("20.0 dB"));
    // Silence is no peak: it asks for no frame, report after report.
    QTest::newRow("silence") << -50.0 << 0 << -50.0 << false << QStringLiteral("\u2014");
}

void tst_MeterFrames::readoutWakesTheFrames()
{
    QFETCH(double, before);
    QFETCH(int, resetSeconds);
    QFETCH(double, after);
    QFETCH(bool, wakes);
    QFETCH(QString, shows);

    QLocale::setDefault(QLocale::c());
    DisplaySettings settings;
    settings.peakReadout = true;
    settings.peakReadoutResetSeconds = resetSeconds;
    marks->apply(settings);
    report(before);
    queuedFrames();
    if (resetSeconds > 0) {
        // The readout keeps the frames coming until it resets itself.
        QVERIFY(frames->running());
        now += ms(resetSeconds * 1000.0 + 1.0);
        frames->frame();
        frames->timer()->stop();
        QCOMPARE(marks->peakReadoutMark(0)->text(), QStringLiteral("\u2014"));
    }
    QVERIFY(!frames->running());

    const quint64 framesBefore = frames->frameCount();
    std::thread library([&] { report(after); });
    library.join();
    queuedFrames();
    QCOMPARE(frames->frameCount() > framesBefore, wakes);
    QCOMPARE(marks->peakReadoutMark(0)->text(), shows);
}

// Steady reports leave the bars at rest and ask for no frame. At the loss
// the frames read them first, so the console state's floor is the loss's:
// the first frame after it shows the bar where it stood, and it falls
// 0.133 dB every 10 ms from there.
void tst_MeterFrames::lossFallsFromWhereTheBarsStand()
{
    report(-3.0);
    queuedFrames();
    for (int i = 0; i < 10; ++i) {
        now += ms(100);
        report(-3.0);
        queuedFrames();
    }
    now += ms(1000);
    frames->reset();
    console->dropLevels();
    queuedFrames();
    QCOMPARE(shown(), -3.0);
    const int64_t lost = now;
    for (const int64_t t : {10, 100, 1000}) {
        now = lost + ms(t);
        frames->frame();
        frames->timer()->stop();
        QVERIFY2(qAbs(shown() - (-3.0 - t / 10 * MeterFrames::releaseStep)) < 1e-5,
                 qPrintable(QString::number(shown())));
    }
}

QTEST_MAIN(tst_MeterFrames)
#include "tst_meterframes.moc"
