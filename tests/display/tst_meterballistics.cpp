// SPDX-License-Identifier: GPL-3.0-or-later
#include "probe.h"

#include "zelppmmeter.h"
#include "zelsecondticker.h"

#include <QtTest>

#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <limits>
#include <thread>
#include <vector>

using P = MainWindowProbe;

class tst_MeterBallistics : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void resetSetsFloorTargets();
    void riseInOneTick();
    void fallOfTwentyDb();
    void fullScaleFall();
    void smallFallInOneStep();
    void fallAtFrameTimes_data();
    void fallAtFrameTimes();
    void reportsDuringFall();
    void fallStartsAtTheLoss_data();
    void fallStartsAtTheLoss();
    void fallAtTheLossOnTheServer();
    void framesOnlyWhereARowChanges_data();
    void framesOnlyWhereARowChanges();
    void sparseFramesStillTakeReports();
    void resizeBringsTheNextFrame();
    void riseNeedsNoFrameTick();
    void riseWaitsOnlyForANearFrame_data();
    void riseWaitsOnlyForANearFrame();
    void frameClockRests();
    void restWakesOnlyForTheClocks();
    void framesKeepTheWatchdogAhead();
    void aboveFullScaleSchedulesNoRepaint();
    void rowsUnderAWidgetAreComposedByQt();
    void clampAtFloorThenIdle();
    void silenceMarkers_data();
    void silenceMarkers();
    void silenceMarkerDrawn();

private:
    // A meter of the form, by its object name.
    ZELPPMMeter *bar(const char *name) const { return w->findChild<ZELPPMMeter *>(name); }
    QList<ZELPPMMeter *> meters() const
    {
        return {bar("ProgLeft"), bar("ProgRight"), bar("CrmLeft"), bar("CrmRight")};
    }
    // The console state's level, as the feeds read it.
    double level(int channel) const { return w->consoleState().snapshot().levels[channel]; }
    // Frames 10 ms apart, the old tick's pace.
    void ticks(int n)
    {
        for (int i = 0; i < n; ++i) {
            now += 10000000;
            w->frames().frame();
        }
    }
    // A level report of one level on every meter, at the fake clock's time.
    void report(double db) { report(db, db, db, db); }
    void report(double progLeft, double progRight, double crmLeft, double crmRight)
    {
        const float levels[6] = {float(progLeft), float(progRight), 0.0f, 0.0f,
                                 float(crmLeft),  float(crmRight)};
        QVERIFY(consoleSends(ORVANE_MSG_LEVELS, levels));
    }
    // The frame a report asked for, at the fake clock's time; the frames
    // come from the fake clock here, never from the real one.
    void takeReport()
    {
        QCoreApplication::processEvents();
        w->frames().timer()->stop();
    }
    // The first frame after a loss, which the loss posts behind its repaint.
    void lossFrame()
    {
        QCoreApplication::processEvents();
        w->frames().timer()->stop();
    }
    // The frame the frame clock aims at, at its time.
    void frameAsAimed()
    {
        QVERIFY(w->frames().running());
        now = w->frames().nextFrameNs();
        w->frames().frame();
        w->frames().timer()->stop();
    }
    // A meter painted whole, as the screen holds it.
    static QImage whole(QWidget &meter)
    {
        return meter.grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    static int64_t fakeNow() { return now; }
    static int64_t ms(double m) { return int64_t(m * 1e6); }
    static inline int64_t now = 0;

    std::unique_ptr<MainWindow> w;
};

void tst_MeterBallistics::init()
{
    OrvaneFake::reset();
    now = ms(100000);
    w = std::make_unique<MainWindow>();
    w->setMonotonicClock(&fakeNow);
    P::stopTimers(*w);
}

void tst_MeterBallistics::cleanup()
{
    w.reset();
}

void tst_MeterBallistics::resetSetsFloorTargets()
{
    QVERIFY(w->frames().timer() != nullptr);
    report(3.0);
    ticks(1);
    w->link().expire();
    lossFrame();
    for (int channel = 0; channel < 4; ++channel)
        QCOMPARE(level(channel), -50.0);
    // The meters themselves are left to fall, from where they stood.
    for (ZELPPMMeter *m : meters())
        QCOMPARE(m->getdBPosition(), 3.0);
    ticks(1);
    for (ZELPPMMeter *m : meters())
        QVERIFY(qAbs(m->getdBPosition() - (3.0 - 0.133)) < 1e-6);
}

void tst_MeterBallistics::riseInOneTick()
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

void tst_MeterBallistics::fallOfTwentyDb()
{
    report(-10.0);
    ticks(1);
    // A report starts its fall at its own time: each frame 10 ms later
    // shows one more step.
    report(-30.0);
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

void tst_MeterBallistics::fullScaleFall()
{
    report(5.0);
    ticks(1);
    for (ZELPPMMeter *m : meters())
        QCOMPARE(m->getdBPosition(), 5.0);
    w->link().expire();
    lossFrame();
    ticks(413);
    for (ZELPPMMeter *m : meters())
        QVERIFY2(m->getdBPosition() > -50.0 + 0.01, "still falling after 413 ticks");
    ticks(1);
    for (ZELPPMMeter *m : meters())
        QVERIFY(qAbs(m->getdBPosition() + 50.0) < 1e-6);
}

void tst_MeterBallistics::smallFallInOneStep()
{
    report(-10.0);
    ticks(1);
    report(-10.1);
    ticks(2);
    for (ZELPPMMeter *m : meters())
        QVERIFY(qAbs(m->getdBPosition() + 10.1) < 1e-6);
}

void tst_MeterBallistics::fallAtFrameTimes_data()
{
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    QTest::addColumn<double>("period");
    QTest::addColumn<double>("until");
    QTest::addColumn<bool>("silenceLine");

    QTest::newRow("60 Hz, full scale") << 5.0 << -50.0 << 1000.0 / 60 << 4300.0 << false;
    QTest::newRow("odd frames, 20 dB") << -10.0 << -30.0 << 7.3 << 1600.0 << false;
    QTest::newRow("frames of 9.99 ms") << 0.0 << -6.0 << 9.99 << 500.0 << false;
    QTest::newRow("one late frame") << 5.0 << -50.0 << 3999.7 << 3999.7 << false;
    QTest::newRow("small fall") << -10.0 << -10.1 << 13.0 << 40.0 << false;
    // The antialiased line is drawn over the rows the bar passes, once.
    QTest::newRow("through the silence line") << 5.0 << -50.0 << 1000.0 / 60 << 4300.0 << true;
}

// At any frame time t the bar shows max(target, L0 - n * 0.133 dB) with
// n = floor((t - t0) / 10 ms), the step in float as the old tick added it;
// and the widget's pixels are those of a meter simply set to that level.
void tst_MeterBallistics::fallAtFrameTimes()
{
    QFETCH(double, from);
    QFETCH(double, to);
    QFETCH(double, period);
    QFETCH(double, until);
    QFETCH(bool, silenceLine);

    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    ZELPPMMeter *meter = bar("ProgLeft");
    ZELPPMMeter model;
    model.resize(meter->size());
    model.setGradientForground(true);
    if (silenceLine) {
        QVERIFY(consoleSendsSilence(-20, 2, 1));
        model.setSilenceDetectiondBPosition(-20.0);
        model.setSilenceDetectionEnable(true);
    }

    report(from);
    now += ms(3);
    w->frames().frame();
    QCOMPARE(meter->getdBPosition(), double(float(from)));

    const int64_t t0 = now += ms(40);
    report(to);
    for (double t = period; t <= until + 1e-9; t += period) {
        now = t0 + ms(t);
        w->frames().frame();
        const int64_t n = (now - t0) / 10000000;
        // The levels travel as float.
        const double expected =
            std::max(double(float(to)), double(float(from)) - double(n) * double(0.133f));
        QCOMPARE(meter->getdBPosition(), expected);
        QCOMPARE(bar("CrmRight")->getdBPosition(), expected);
        if (n % 50 == 0 || t + period > until) {
            model.showLevel(expected);
            QCOMPARE(P::onScreen(*w, meter), whole(model));
        }
    }
}

void tst_MeterBallistics::reportsDuringFall()
{
    ZELPPMMeter *meter = bar("ProgLeft");
    report(5.0);
    w->frames().frame();
    const int64_t t0 = now += ms(5);
    report(-50.0);

    // Still below the bar: the fall goes on from where and when it began.
    // (The running frame clock reads each report within a frame.)
    now = t0 + ms(14);
    w->frames().frame();
    now = t0 + ms(504);
    report(-40.0);
    now = t0 + ms(707);
    w->frames().frame();
    QCOMPARE(meter->getdBPosition(), 5.0 - 70 * double(0.133f));

    // Above the bar: shown at once, and the fall is over.
    now = t0 + ms(800);
    report(0.0);
    now += ms(1);
    w->frames().frame();
    QCOMPARE(meter->getdBPosition(), 0.0);

    // The next fall starts at its own report.
    const int64_t t1 = now = t0 + ms(903);
    report(-50.0);
    now = t1 + ms(29.9);
    w->frames().frame();
    QCOMPARE(meter->getdBPosition(), 0.0 - 2 * double(0.133f));
}

void tst_MeterBallistics::fallStartsAtTheLoss_data()
{
    QTest::addColumn<double>("after");

    QTest::newRow("no report after the loss") << qQNaN();
    QTest::newRow("the same level just after the loss") << -3.0;
    QTest::newRow("a lower level just after the loss") << -20.0;
    QTest::newRow("a higher level just after the loss") << 0.0;
}

// Steady reports leave the bars at rest and ask for no frame; when they
// stop, every bar falls from where it stands, from the moment the watchdog
// gives the link up, not from the last report a second earlier. A report
// that comes just after the loss wins over the loss's floor.
void tst_MeterBallistics::fallStartsAtTheLoss()
{
    QFETCH(double, after);
    ZELPPMMeter *meter = bar("ProgLeft");
    report(-3.0);
    takeReport();
    QTRY_VERIFY(w->link().isOnline());
    QCOMPARE(meter->getdBPosition(), -3.0);
    for (int i = 0; i < 9; ++i) {
        now += ms(100);
        report(-3.0);
        QCoreApplication::processEvents();
    }
    QVERIFY(!w->frames().running());

    // The watchdog's expiry, one interval after the last report.
    now += ms(1000);
    const int64_t lost = now;
    w->link().expire();
    lossFrame();
    QCOMPARE(level(0), -50.0);
    const double target = qIsNaN(after) ? -50.0 : after;
    if (!qIsNaN(after)) {
        report(after);
        takeReport();
    }

    // The fall as the loss starts it: 0.133 dB every 10 ms from the loss
    // on, down to the target; or the new report's level at once.
    for (const int64_t t : {0, 10, 100, 1000, 4000}) {
        now = lost + ms(t);
        w->frames().frame();
        w->frames().timer()->stop();
        const double expected = std::max(target, target >= -3.0 ? target : -3.0 - t / 10 * 0.133);
        QVERIFY2(qAbs(meter->getdBPosition() - expected) < 1e-5,
                 qPrintable(QStringLiteral("%1 ms after the loss: %2 dB, not %3 dB")
                                .arg(t)
                                .arg(meter->getdBPosition())
                                .arg(expected)));
        QCOMPARE(bar("CrmRight")->getdBPosition(), meter->getdBPosition());
    }
}

// The same on a real X server, everything on its real clock: a column of the
// bar read back from the server every few milliseconds, on a connection of
// its own, while the reports stop and the watchdog fires. Between two
// readings the bar drops no further than its release covers in the time
// between them, plus one row.
void tst_MeterBallistics::fallAtTheLossOnTheServer()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("reads the screen back from an X server");
    w->setMonotonicClock(&monotonicNow);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    w->resize(986, 650);
    QTRY_VERIFY(!w->backdrop().rescalePending());
    ZELPPMMeter *meter = bar("ProgLeft");
    const int h = meter->height();
    const int x = meter->width() / 2;
    const QPoint at = meter->mapTo(w.get(), QPoint(x, 0));
    const xcb_window_t window = xcb_window_t(w->winId());

    // The lowest level that a bar of this height shows.
    const auto lowestLevel = [meter](int height) {
        double low = -50.0;
        double high = 5.0;
        for (int i = 0; i < 60; ++i) {
            const double mid = (low + high) / 2;
            (meter->barHeightFor(mid) >= height ? high : low) = mid;
        }
        return high;
    };
    // The column of a meter at each height a bar can take (the gradient's
    // rows depend on the height): a column read back is the height it matches.
    using Column = std::vector<QRgb>;
    std::vector<std::pair<int, Column>> columns;
    ZELPPMMeter model;
    model.resize(meter->size());
    model.setGradientForground(true);
    for (int height = 0; height <= h; ++height) {
        const double level = lowestLevel(height);
        if (meter->barHeightFor(level) != height)
            continue;
        model.showLevel(level);
        const QImage image = whole(model);
        Column column(static_cast<size_t>(h));
        for (int y = 0; y < h; ++y)
            column[size_t(y)] = image.pixel(x, y) & 0xffffffu;
        columns.emplace_back(height, std::move(column));
    }
    const auto barHeight = [&](const Column &pixels) {
        int best = -1;
        int bestDistance = std::numeric_limits<int>::max();
        for (const auto &[height, column] : columns) {
            int distance = 0;
            for (size_t y = 0; y < column.size() && distance < bestDistance; ++y) {
                const QRgb a = column[y];
                const QRgb b = pixels[y];
                distance += qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) +
                            qAbs(qBlue(a) - qBlue(b));
            }
            if (distance < bestDistance) {
                bestDistance = distance;
                best = height;
            }
        }
        return best;
    };

    // Steady reports as the library's thread delivers them: the bars rest.
    const float levels[6] = {-3.0f, -3.0f, 0.0f, 0.0f, -3.0f, -3.0f};
    // The last report came between these two times.
    std::atomic<int64_t> lastSent{0};
    std::atomic<int64_t> lastReport{0};
    std::atomic<bool> reportsDone{false};
    std::thread reporter([&] {
        const auto *p = reinterpret_cast<const uint8_t *>(&levels);
        for (int i = 0; i < 20; ++i) {
            lastSent = monotonicNow();
            OrvaneFake::deliver(ORVANE_MSG_LEVELS, std::vector<uint8_t>(p, p + sizeof levels));
            lastReport = monotonicNow();
            if (i < 19)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        reportsDone = true;
    });
    QTRY_COMPARE(meter->getdBPosition(), -3.0);

    struct Reading
    {
        int64_t sent;
        int64_t got;
        Column pixels;
        int height;
    };
    std::vector<Reading> readings;
    readings.reserve(1000);
    QString readError;
    QEventLoop loop;
    std::thread reader([&] {
        xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection))
            readError = QStringLiteral("no connection to the X server");
        while (readError.isEmpty() && !(reportsDone && monotonicNow() > lastReport + ms(2500))) {
            const int64_t sent = monotonicNow();
            xcb_get_image_reply_t *reply = xcb_get_image_reply(
                connection,
                xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, int16_t(at.x()),
                              int16_t(at.y()), 1, uint16_t(h), ~0u),
                nullptr);
            const int64_t got = monotonicNow();
            if (!reply || xcb_get_image_data_length(reply) != 4 * h)
                readError = QStringLiteral("no column of 32-bit pixels from the X server");
            else {
                const auto *data = reinterpret_cast<const uint32_t *>(xcb_get_image_data(reply));
                Column pixels(static_cast<size_t>(h));
                for (size_t y = 0; y < pixels.size(); ++y)
                    pixels[y] = data[y] & 0xffffffu;
                readings.push_back({sent, got, std::move(pixels), 0});
            }
            std::free(reply);
            std::this_thread::sleep_for(std::chrono::milliseconds(4));
        }
        xcb_disconnect(connection);
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // The GUI thread's own lateness, from a beat every 2 ms: a frame that a
    // busy machine holds back shows the fall it missed at once, as any late
    // frame does, and the readings cannot tell that from a step.
    std::vector<int64_t> beats;
    beats.reserve(3000);
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    connect(&heartbeat, &QTimer::timeout, [&beats] { beats.push_back(monotonicNow()); });
    heartbeat.start(2);
    // An event loop of its own: QTest's waits sleep between events, which
    // would make the frames late.
    loop.exec();
    heartbeat.stop();
    reporter.join();
    reader.join();
    QVERIFY2(readError.isEmpty(), qPrintable(readError));
    QVERIFY(readings.size() > 100);
    for (Reading &r : readings)
        r.height = barHeight(r.pixels);

    // The bar stands until the watchdog fires, a second after the last
    // report, and then never shows less than the fall from there, a step
    // of 10 ms early and one row down at most; 2.5 s after the last report
    // it has fallen by more than a second's release.
    const int standing = meter->barHeightFor(-3.0);
    for (const Reading &r : readings) {
        if (r.got < lastSent + ms(900))
            QCOMPARE(r.height, standing);
        const double fallen = std::max(0.0, (r.got - lastSent - ms(990)) / 1e9);
        QVERIFY2(r.height >= meter->barHeightFor(-3.0 - 13.3 * fallen) - 1,
                 qPrintable(QStringLiteral("%1 ms after the last report: %2 rows")
                                .arg((r.got - lastReport) / 1e6)
                                .arg(r.height)));
    }
    QVERIFY2(readings.back().height <= meter->barHeightFor(-3.0 - 13.3),
             qPrintable(QString::number(readings.back().height)));

    // The time between two readings runs from the first request to the
    // second answer, with one step of the release (it falls in steps of
    // 10 ms), one frame of the display (the screen shows the last frame)
    // and the longest the GUI thread was held meanwhile.
    const double frame = 1e9 / 60;
    for (size_t i = 1; i < readings.size(); ++i) {
        const Reading &before = readings[i - 1];
        const Reading &after = readings[i];
        int64_t held = 0;
        auto beat = std::lower_bound(beats.begin(), beats.end(), before.sent - int64_t(frame));
        if (beat != beats.begin())
            --beat;
        for (; beat + 1 < beats.end() && *beat < after.got; ++beat)
            held = std::max(held, beat[1] - beat[0]);
        const double seconds = (after.got - before.sent + ms(10) + frame + held) / 1e9;
        const int least = meter->barHeightFor(lowestLevel(before.height) - 13.3 * seconds) - 1;
        QVERIFY2(after.height >= least,
                 qPrintable(QStringLiteral("%1 ms after the last report the bar fell from %2 "
                                           "to %3 rows in %4 ms (the GUI thread held %5 ms), "
                                           "to no fewer than %6")
                                .arg((after.got - lastReport) / 1e6)
                                .arg(before.height)
                                .arg(after.height)
                                .arg((after.got - before.sent) / 1e6)
                                .arg(held / 1e6)
                                .arg(least)));
    }
}

void tst_MeterBallistics::framesOnlyWhereARowChanges_data()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<double>("from");
    QTest::addColumn<bool>("skips");
    QTest::addColumn<bool>("paced");
    QTest::addColumn<int>("limit");

    // The flat part of the scale, where a bar crosses a row only every few
    // frames, and a full fall through the steep part as well; the frames on
    // the display's period, and in the slots of reports that came 25 a
    // second; and with the operator's limit of the frames' rate below the
    // display's.
    QTest::newRow("smallest window, flat part") << QSize(986, 650) << -30.0 << true << false << 60;
    QTest::newRow("smallest window, full scale") << QSize(986, 650) << 5.0 << true << false << 60;
    QTest::newRow("double size, flat part") << QSize(1972, 1300) << -30.0 << false << false << 60;
    QTest::newRow("reports' pace, full scale") << QSize(986, 650) << 5.0 << true << true << 60;
    QTest::newRow("reports' pace, double size")
        << QSize(1972, 1300) << -30.0 << false << true << 60;
    QTest::newRow("at most 25 a second, reports' pace")
        << QSize(1972, 1300) << 5.0 << false << true << 25;
    QTest::newRow("at most 10 a second") << QSize(986, 650) << 5.0 << false << false << 10;
}

// The frame clock leaves out the frames that would draw what the screen shows
// already: at every frame of the display the bar is the one a meter drawn at
// every frame shows, and the frames that run are exactly those at which its
// top row moves.
void tst_MeterBallistics::framesOnlyWhereARowChanges()
{
    QFETCH(QSize, window);
    QFETCH(double, from);
    QFETCH(bool, skips);
    QFETCH(bool, paced);
    QFETCH(int, limit);

    const DisplaySettings before = w->displaySettings();
    DisplaySettings limited = before;
    limited.meterFramesPerSecond = limit;
    w->applyDisplaySettings(limited);
    // The window keeps its settings when it closes: the next test's window
    // would read the limit.
    const auto unlimited = qScopeGuard([&] { w->applyDisplaySettings(before); });
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    w->resize(window);
    QTRY_VERIFY(!w->backdrop().rescalePending());
    ZELPPMMeter *meter = bar("ProgLeft");
    ZELPPMMeter model;
    model.resize(meter->size());
    model.setGradientForground(true);

    report(from);
    QTRY_COMPARE(meter->getdBPosition(), from);
    takeReport();
    QVERIFY(!w->frames().running());
    for (int i = 0; paced && i < 5; ++i) {
        now += ms(40);
        report(from);
        takeReport();
    }

    const int64_t t0 = now += paced ? ms(40) : ms(4);
    report(-50.0);
    takeReport();
    const FrameSlots &pace = w->frames().frameTimes();
    const int64_t period = pace.pacePeriod();
    if (limit < 24)
        QCOMPARE(period, ms(1000.0 / limit));
    else
        QVERIFY(period >= ms(1000.0 / limit) && period <= ms(1000.0 / 24));
    QCOMPARE(pace.reportPeriod() == ms(40), paced);

    // A frame has something to show where the top row moves, and where the
    // fall ends (the level is then exact again).
    int changes = 0;
    int frames = 0;
    int slotFrames = 0;
    int shownHeight = meter->getBarHeight();
    double shownLevel = from;
    for (int64_t t = pace.after(t0); w->frames().running(); t = pace.after(t)) {
        QVERIFY2(w->frames().nextFrameNs() >= t, "a frame aimed out of its slots");
        // 25 reports a second on a 60 Hz display: two frames a report; at
        // most 25 frames a second, one.
        QCOMPARE(pace.after(t) - t, paced ? (limit < 50 ? ms(40) : ms(20)) : period);
        ++slotFrames;
        if (w->frames().nextFrameNs() == t) {
            frameAsAimed();
            ++frames;
        }
        const int64_t n = (t - t0) / 10000000;
        const double expected = std::max(-50.0, double(float(from)) - double(n) * double(0.133f));
        model.showLevel(expected);
        if (model.getBarHeight() != shownHeight || (expected == -50.0 && shownLevel != -50.0))
            ++changes;
        shownHeight = model.getBarHeight();
        shownLevel = expected;
        QCOMPARE(meter->getBarHeight(), model.getBarHeight());
        if (slotFrames % 7 == 0)
            QCOMPARE(P::onScreen(*w, meter), whole(model));
    }
    QCOMPARE(meter->getdBPosition(), -50.0);
    QCOMPARE(P::onScreen(*w, meter), whole(model));
    QCOMPARE(frames, changes);
    QCOMPARE(w->frames().putsRowsToX11(), QGuiApplication::platformName() == QLatin1String("xcb"));
    if (skips)
        QVERIFY2(frames < slotFrames,
                 qPrintable(QStringLiteral("%1 of %2").arg(frames).arg(slotFrames)));
}

// While the frames wait for a slow bar's next row, a report that raises a bar
// is drawn at once, and one that starts another bar's fall brings its frames.
void tst_MeterBallistics::sparseFramesStillTakeReports()
{
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    w->resize(986, 650);
    QTRY_VERIFY(!w->backdrop().rescalePending());

    report(-40.0, -20.0, -20.0, -20.0);
    QTRY_COMPARE(bar("CrmRight")->getdBPosition(), -20.0);
    takeReport();
    report(-50.0, -20.0, -20.0, -20.0);
    takeReport();
    const int64_t period = w->frames().frameTimes().displayPeriod();
    for (int i = 0; i < 30 && w->frames().nextFrameNs() - now <= period; ++i)
        frameAsAimed();
    QVERIFY2(w->frames().nextFrameNs() - now > period, "the frames never leave one out");
    QVERIFY(w->frames().running());

    now += ms(1);
    report(-50.0, -20.0, -5.0, -20.0);
    takeReport();
    QCOMPARE(bar("CrmLeft")->getdBPosition(), -5.0);

    // The next frame comes by the first row the new fall crosses.
    now += ms(1);
    const int64_t t1 = now;
    report(-50.0, -20.0, -5.0, -35.0);
    takeReport();
    MeterBallistics fall(-50.0, 5.0, 0.133, 10000000);
    fall.report(-20.0, t1 - 1);
    fall.report(-35.0, t1);
    const ZELPPMMeter *crm = bar("CrmRight");
    const int64_t due = fall.nextChange(t1, [crm](double db) { return crm->barHeightFor(db); });
    QVERIFY(due > t1 && due < t1 + ms(100));
    QVERIFY(w->frames().running());
    QVERIFY2(w->frames().nextFrameNs() < due + period,
             qPrintable(QString::number((w->frames().nextFrameNs() - due) / 1e6)));
}

// The frames left out were left out for the rows of one size: at a new size
// the next slot looks again.
void tst_MeterBallistics::resizeBringsTheNextFrame()
{
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    w->resize(986, 650);
    QTRY_VERIFY(!w->backdrop().rescalePending());
    report(-40.0);
    QTRY_COMPARE(bar("ProgLeft")->getdBPosition(), -40.0);
    takeReport();
    report(-50.0);
    takeReport();
    const int64_t period = w->frames().frameTimes().displayPeriod();
    for (int i = 0; i < 30 && w->frames().nextFrameNs() - now <= period; ++i)
        frameAsAimed();
    QVERIFY2(w->frames().nextFrameNs() - now > period, "the frames never leave one out");

    const int64_t aimed = w->frames().nextFrameNs();
    // The real clock's frames would come at the fake clock's time.
    QSignalBlocker noFrames(w->frames().timer());
    w->resize(1972, 1300);
    QTRY_VERIFY(!w->backdrop().rescalePending());
    QVERIFY(w->frames().nextFrameNs() < aimed);
    QCOMPARE(w->frames().nextFrameNs(), w->frames().frameTimes().after(now));
    QVERIFY(w->frames().nextFrameNs() - now <= period);
}

// A report that raises a bar asks for a frame of its own, whether the frame
// clock runs (with the next frame far off) or rests.
void tst_MeterBallistics::riseNeedsNoFrameTick()
{
    ZELPPMMeter *meter = bar("ProgLeft");
    QVERIFY(!w->frames().running());
    report(-20.0);
    QTRY_COMPARE(meter->getdBPosition(), -20.0);

    now += ms(3);
    report(-30.0);
    w->frames().frame();
    P::stopTimers(*w);
    QCOMPARE(meter->getdBPosition(), -20.0);
    now += ms(2);
    report(-3.0);
    QTRY_COMPARE(meter->getdBPosition(), -3.0);
}

void tst_MeterBallistics::riseWaitsOnlyForANearFrame_data()
{
    QTest::addColumn<double>("wait");
    QTest::addColumn<bool>("atOnce");

    QTest::newRow("next frame in 2 ms") << 2.0 << false;
    QTest::newRow("next frame in 8.5 ms") << 8.5 << false;
    QTest::newRow("next frame in 9.5 ms") << 9.5 << true;
    QTest::newRow("next frame in 15 ms") << 15.0 << true;
    // Its timer is late, or the frame runs and has read the reports already.
    QTest::newRow("next frame due 1 ms ago") << -1.0 << true;
}

// While the frames run, a rise waits for the next frame only when that comes
// soon enough for the rise to be seen within 12 ms.
void tst_MeterBallistics::riseWaitsOnlyForANearFrame()
{
    QFETCH(double, wait);
    QFETCH(bool, atOnce);

    ZELPPMMeter *meter = bar("ProgRight");
    report(-10.0);
    takeReport();
    now += ms(4);
    report(-50.0);
    takeReport();
    frameAsAimed();
    QVERIFY(w->frames().running());
    QVERIFY(meter->getdBPosition() < -10.0);

    now = w->frames().nextFrameNs() - ms(wait);
    report(-50.0, -3.0, -50.0, -50.0);
    QCoreApplication::processEvents();
    w->frames().timer()->stop();
    QCOMPARE(meter->getdBPosition() == -3.0, atOnce);
    frameAsAimed();
    QCOMPARE(meter->getdBPosition(), -3.0);
}

// While every bar rests the frame clock stops; the next change starts it.
void tst_MeterBallistics::frameClockRests()
{
    QTimer *frames = w->frames().timer();
    report(-20.0);
    QTRY_COMPARE(bar("ProgLeft")->getdBPosition(), -20.0);
    // A rise is over at once: nothing moves.
    QVERIFY(!frames->isActive());
    report(-21.0);
    QTRY_VERIFY(frames->isActive());
    now += ms(20);
    w->frames().frame();
    QVERIFY(frames->isActive());
    QVERIFY(frames->remainingTime() <= 17);
    now += ms(1000);
    w->frames().frame();
    QCOMPARE(bar("ProgLeft")->getdBPosition(), -21.0);
    QVERIFY(!frames->isActive());
    QVERIFY(!w->frames().running());

    // The same level again changes nothing and needs no frame.
    report(-21.0);
    QCoreApplication::processEvents();
    QVERIFY(!frames->isActive());
    report(-40.0);
    QTRY_VERIFY(frames->isActive());
}

// Offline with every bar on the floor, nothing but the clocks' aimed second
// may wake the program often: no timer of the window runs faster than once a
// second (the system clock's check runs every few seconds).
void tst_MeterBallistics::restWakesOnlyForTheClocks()
{
    report(-10.0);
    QTRY_COMPARE(bar("ProgLeft")->getdBPosition(), -10.0);
    w->link().expire();
    lossFrame();
    now += ms(10000);
    w->frames().frame();
    QCOMPARE(bar("ProgLeft")->getdBPosition(), -50.0);

    QStringList running;
    for (QTimer *timer : w->findChildren<QTimer *>()) {
        if (timer->isActive() && timer->interval() < 1000)
            running << timer->objectName() + QLatin1Char('/') + QString::number(timer->interval());
    }
    QVERIFY2(running.isEmpty(), qPrintable(running.join(QLatin1String(", "))));
    const int wait = ZELSecondTicker::instance()->remainingMs();
    QVERIFY(wait >= 0 && wait <= 1000);
}

// While reports come and frames run, the frames move the watchdog on to the
// newest report, and it never has to wake the program to find the link up.
void tst_MeterBallistics::framesKeepTheWatchdogAhead()
{
    report(-10.0);
    QTRY_VERIFY(w->link().isOnline());
    QVERIFY(w->link().watchdog()->isActive());
    const int64_t first = w->link().watchdogSetFrom();
    QCOMPARE(first, now);
    for (int i = 1; i <= 60; ++i) {
        now += ms(40);
        report(i % 2 ? -30.0 : -10.0);
        w->frames().frame();
        QVERIFY2(w->link().watchdogSetFrom() > now - ms(540),
                 qPrintable(QString::number((now - w->link().watchdogSetFrom()) / 1e6)));
    }
    QVERIFY(w->link().watchdog()->isActive());
    // Re-armed every half second, not at every frame.
    QVERIFY(w->link().watchdogSetFrom() < now);
}

void tst_MeterBallistics::aboveFullScaleSchedulesNoRepaint()
{
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    ZELPPMMeter *meter = bar("ProgLeft");
    EventCounter paints(meter);
    QSignalSpy drawn(w.get(), &MainWindow::metersDrawn);
    QTRY_VERIFY(!w->backdrop().rescalePending());
    // The rescale asks for one more paint of the whole window.
    paints.take();

    report(8.0);
    ticks(1);
    QCOMPARE(paints.take(), 0);
    QCOMPARE(drawn.count(), 1);
    QCOMPARE(meter->getdBPosition(), 5.0);

    // Reports of +8 dB keep coming; the full bar stands still.
    drawn.clear();
    for (int i = 0; i < 20; ++i) {
        report(8.0);
        ticks(1);
        QCOMPARE(meter->getdBPosition(), 5.0);
    }
    QCOMPARE(paints.take(), 0);
    QCOMPARE(drawn.count(), 0);
}

// The frames paint the meters' rows into the window themselves, except where
// a widget lies above them: there only Qt knows what shows. A fall and a rise
// through a band that a widget covers leave that widget on screen, and the
// rest of the meter shows what a whole repaint does.
void tst_MeterBallistics::rowsUnderAWidgetAreComposedByQt()
{
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QTRY_VERIFY(!w->backdrop().rescalePending());
    ZELPPMMeter *meter = bar("ProgLeft");
    ZELPPMMeter model;
    model.resize(meter->size());
    model.setGradientForground(true);
    const QRect band(0, meter->height() / 3, meter->width(), meter->height() / 3);
    QWidget cover(meter->parentWidget());
    cover.setAutoFillBackground(true);
    QPalette blue;
    blue.setColor(QPalette::Window, Qt::blue);
    cover.setPalette(blue);
    cover.setGeometry(band.translated(meter->pos()));
    cover.show();
    QSignalSpy drawn(w.get(), &MainWindow::metersDrawn);

    const QRect above(0, 0, meter->width(), band.top());
    const QRect below(0, band.bottom() + 1, meter->width(), meter->height() - band.bottom() - 1);
    for (double db : {5.0, -3.0, -20.0, -45.0, -10.0, 2.0, -50.0}) {
        report(db);
        now += ms(3);
        w->frames().frame();
        // A fall from the last level, then the frames until it ends.
        while (w->frames().running())
            frameAsAimed();
        QCoreApplication::processEvents();
        // On X11, Qt's own paint of the band reaches the server some events
        // later.
        QTRY_COMPARE(P::onScreen(*w, meter).pixelColor(band.center()), QColor(Qt::blue));
        model.showLevel(db);
        const QImage screen = P::onScreen(*w, meter);
        const QImage expected = whole(model);
        QCOMPARE(screen.copy(above), expected.copy(above));
        QCOMPARE(screen.copy(below), expected.copy(below));
    }
    // The rows outside the band still took the frames' own way.
    QVERIFY(drawn.count() > 0);
}

void tst_MeterBallistics::clampAtFloorThenIdle()
{
    ZELPPMMeter *meter = bar("ProgLeft");
    meter->storeLevel(-49.95);
    meter->CalculateMeter();
    report(-60.0, -50.0, -50.0, -50.0);
    ticks(1);
    QCOMPARE(meter->getdBPosition(), -50.0);
    ticks(5);
    QCOMPARE(meter->getdBPosition(), -50.0);
}

void tst_MeterBallistics::silenceMarkers_data()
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

void tst_MeterBallistics::silenceMarkers()
{
    QFETCH(int, enabled);
    QFETCH(int, channel);
    QFETCH(bool, left);
    QFETCH(bool, right);

    QVERIFY(consoleSendsSilence(-20, 0, 1));
    QVERIFY(consoleSendsSilence(-40, channel, enabled));

    QCOMPARE(bar("ProgLeft")->getSilenceDetectionEnable(), left);
    QCOMPARE(bar("ProgRight")->getSilenceDetectionEnable(), right);
    QCOMPARE(bar("ProgLeft")->getSilenceDetectiondBPosition(), -40.0);
    QCOMPARE(bar("ProgRight")->getSilenceDetectiondBPosition(), -40.0);
    QVERIFY(!bar("CrmLeft")->getSilenceDetectionEnable());
    QVERIFY(!bar("CrmRight")->getSilenceDetectionEnable());
}

void tst_MeterBallistics::silenceMarkerDrawn()
{
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    w->resize(986, 650);
    QTRY_VERIFY(!w->backdrop().rescalePending());
    QList<EventCounter *> paints;
    for (ZELPPMMeter *m : meters())
        paints << new EventCounter(m);
    for (EventCounter *counter : qAsConst(paints))
        counter->take();

    // The console's configuration message: threshold byte, channel, enable.
    unsigned char config[16] = {};
    config[0] = 0xD8; // -40 dB
    const int32_t both = 2;
    const int32_t on = 1;
    memcpy(config + 8, &both, 4);
    memcpy(config + 12, &on, 4);
    QVERIFY(consoleSends(ORVANE_MSG_SILENCE_CONFIG, config));

    // The meters' setters schedule nothing: the window repaints the two
    // programme meters itself, and the others not at all.
    QVERIFY(paints[0]->take() > 0);
    QVERIFY(paints[1]->take() > 0);
    QCOMPARE(paints[2]->take(), 0);
    QCOMPARE(paints[3]->take(), 0);
    QCOMPARE(bar("ProgLeft")->height(), 415);
    for (ZELPPMMeter *m : {bar("ProgLeft"), bar("ProgRight")}) {
        const QImage image = m->grab().toImage();
        QCOMPARE(image.pixelColor(6, 380), QColor(255, 0, 0));
        QVERIFY(image.pixelColor(6, 370) != QColor(255, 0, 0));
    }
    for (ZELPPMMeter *m : {bar("CrmLeft"), bar("CrmRight")})
        QVERIFY(m->grab().toImage().pixelColor(6, 380) != QColor(255, 0, 0));

    // At twice the size the line moves with the scale, to 71 rows above the
    // bottom of 830, not to where the old height put it (795).
    w->resize(1972, 1300);
    QTRY_VERIFY(!w->backdrop().rescalePending());
    QCOMPARE(bar("ProgLeft")->height(), 830);
    for (ZELPPMMeter *m : {bar("ProgLeft"), bar("ProgRight")}) {
        const QImage image = m->grab().toImage();
        QCOMPARE(image.pixelColor(12, 758), QColor(255, 0, 0));
        QCOMPARE(image.pixelColor(12, 759), QColor(255, 0, 0));
        QVERIFY(image.pixelColor(12, 795) != QColor(255, 0, 0));
    }

    for (EventCounter *counter : qAsConst(paints))
        counter->take();
    const int32_t offFlag = 0;
    memcpy(config + 12, &offFlag, 4);
    QVERIFY(consoleSends(ORVANE_MSG_SILENCE_CONFIG, config));
    QVERIFY(paints[0]->take() > 0);
    QVERIFY(paints[1]->take() > 0);
    for (ZELPPMMeter *m : {bar("ProgLeft"), bar("ProgRight")})
        QVERIFY(m->grab().toImage().pixelColor(12, 759) != QColor(255, 0, 0));
}

QTEST_MAIN(tst_MeterBallistics)
#include "tst_meterballistics.moc"
