// SPDX-License-Identifier: GPL-3.0-or-later
// The peak hold marks, the peak readouts and the over marks in the window.
#include "probe.h"

#include "displaysettings.h"
#include "mictimer.h"

#include "zelppmmeter.h"

#include <QPaintEvent>
#include <QSettings>
#include <QtTest>

using P = MainWindowProbe;

namespace {

// The meters' clock, in milliseconds here.
qint64 now = 0;
int64_t readNow()
{
    return int64_t(now) * 1000000;
}

qint64 micOpenMs = 0;
qint64 readMicOpen()
{
    return micOpenMs;
}

// Pixels of exactly this colour in an image.
int pixelsOf(const QImage &image, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += (image.pixel(x, y) & 0xffffff) == (colour & 0xffffff);
    return n;
}

// Collects what a widget is asked to repaint.
// The rows of a widget painted by its paint events and by the window's
// frames, which paint the meters' rows themselves.
class PaintedRegion : public QObject
{
public:
    PaintedRegion(QWidget *widget, MainWindow *window)
    {
        widget->installEventFilter(this);
        connect(window, &MainWindow::metersDrawn, this, [this, widget](const QRegion &rows) {
            region += rows.translated(-widget->mapTo(widget->window(), QPoint())) & widget->rect();
        });
    }
    QRegion region;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            region += static_cast<QPaintEvent *>(event)->region();
        return false;
    }
};

} // namespace

class tst_BusMarks : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void offByDefault();
    void overCount_data();
    void overCount();
    void overMarkLit();
    void clickResetsItsBusOnly();
    void readout_data();
    void readout();
    void readoutResetsAfterSetTime();
    void readoutTurnedOnLaterShowsNoOlderPeak();
    void holdMarkRowsAndFall();
    void framesRestWithTheMarks_data();
    void framesRestWithTheMarks();
    void micWarning_data();
    void micWarning();

private:
    // Builds the window on a settings file holding these values.
    void makeWindow(const QVariantMap &values);
    void report(float progLeft, float progRight, float crmLeft, float crmRight)
    {
        const float levels[6] = {progLeft, progRight, 0.0f, 0.0f, crmLeft, crmRight};
        QVERIFY(consoleSends(ORVANE_MSG_LEVELS, levels));
    }
    void tick() { w->frames().frame(); }

    std::unique_ptr<MainWindow> w;
};

void tst_BusMarks::init()
{
    OrvaneFake::reset();
    QCoreApplication::setOrganizationName(QStringLiteral("Zelmark"));
    QCoreApplication::setApplicationName(QStringLiteral("Talvix Meters"));
    QSettings().clear();
    now = 0;
}

void tst_BusMarks::cleanup()
{
    w.reset();
    QSettings().clear();
}

void tst_BusMarks::makeWindow(const QVariantMap &values)
{
    {
        QSettings settings;
        for (auto it = values.begin(); it != values.end(); ++it)
            settings.setValue(it.key(), it.value());
    }
    w = std::make_unique<MainWindow>();
    w->setMonotonicClock(readNow);
    w->resize(986, 650);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    P::stopTimers(*w);
}

void tst_BusMarks::offByDefault()
{
    makeWindow({});
    report(3, 3, 3, 3);
    tick();
    for (int bus = 0; bus < 2; ++bus) {
        QVERIFY(!w->busMarks().overMark(bus)->isVisible());
        QVERIFY(!w->busMarks().peakReadoutMark(bus)->isVisible());
    }
    QVERIFY(w->findChild<ZELPPMMeter *>("ProgLeft")->peakHoldRows().isEmpty());
}

void tst_BusMarks::overCount_data()
{
    QTest::addColumn<double>("threshold");
    QTest::addColumn<QVector<float>>("programmeLeft");
    QTest::addColumn<bool>("tickBetween");
    QTest::addColumn<QString>("text");

    QTest::newRow("none") << 0.0 << QVector<float>{-10, -1, 0} << true << "OVER";
    QTest::newRow("one long over") << 0.0 << QVector<float>{-10, 1, 2, 0.5} << true << "OVER 1";
    QTest::newRow("three rises") << 0.0 << QVector<float>{1, -1, 1, 0, 3} << true << "OVER 3";
    // Reports can come faster than the display ticks: each one counts.
    QTest::newRow("between two ticks")
        << 0.0 << QVector<float>{1, -1, 1, -1, 1} << false << "OVER 3";
    QTest::newRow("threshold -9 dB") << -9.0 << QVector<float>{-8, -10, -5} << true << "OVER 2";
}

void tst_BusMarks::overCount()
{
    QFETCH(double, threshold);
    QFETCH(QVector<float>, programmeLeft);
    QFETCH(bool, tickBetween);
    QFETCH(QString, text);

    makeWindow({{"over_mark", true}, {"over_threshold", threshold}});
    for (float level : programmeLeft) {
        report(level, -40, -40, -40);
        if (tickBetween)
            tick();
    }
    tick();
    QCOMPARE(w->busMarks().overMark(0)->text(), text);
    QCOMPARE(w->busMarks().overMark(1)->text(), QStringLiteral("OVER"));
}

void tst_BusMarks::overMarkLit()
{
    makeWindow({{"over_mark", true}});
    ZELBadge *mark = w->busMarks().overMark(1);
    QVERIFY(mark->isVisible());
    const QRgb lit = qRgb(230, 0, 0);
    QCOMPARE(pixelsOf(mark->grab().toImage(), lit), 0);
    report(-40, -40, -40, 0.5);
    tick();
    // Stays lit with the level long back below the threshold.
    for (int i = 0; i < 50; ++i) {
        report(-40, -40, -40, -40);
        tick();
    }
    QCOMPARE(mark->text(), QStringLiteral("OVER 1"));
    QVERIFY(pixelsOf(mark->grab().toImage(), lit) > mark->width() * mark->height() / 4);
}

void tst_BusMarks::clickResetsItsBusOnly()
{
    makeWindow({{"over_mark", true}, {"peak_readout", true}});
    report(2, 2, 2, 2);
    tick();
    QTest::mouseClick(w->findChild<ZELPPMMeter *>("CrmLeft"), Qt::LeftButton);
    tick();
    QCOMPARE(w->busMarks().overMark(1)->text(), QStringLiteral("OVER"));
    QCOMPARE(w->busMarks().peakReadoutMark(1)->text(), QStringLiteral("\u2014"));
    QCOMPARE(w->busMarks().overMark(0)->text(), QStringLiteral("OVER 1"));
    QCOMPARE(w->busMarks().peakReadoutMark(0)->text(), QStringLiteral("+2.0 dB"));

    // Either meter of the bus resets it; a level still over counts anew.
    QTest::mouseClick(w->findChild<ZELPPMMeter *>("ProgRight"), Qt::LeftButton);
    report(1, -40, -40, -40);
    tick();
    QCOMPARE(w->busMarks().overMark(0)->text(), QStringLiteral("OVER 1"));
    QCOMPARE(w->busMarks().peakReadoutMark(0)->text(), QStringLiteral("+1.0 dB"));
}

void tst_BusMarks::readout_data()
{
    QTest::addColumn<QVector<float>>("reports"); // programme left, right in turn
    QTest::addColumn<QString>("text");
    QTest::newRow("nothing yet") << QVector<float>{-60, -50} << "\u2014";
    QTest::newRow("higher of left and right")
        << QVector<float>{-20, -12.34f, -30, -13} << "\u221212.3 dB";
    QTest::newRow("one decimal, rounded") << QVector<float>{-3.26f, -50} << "\u22123.3 dB";
    QTest::newRow("above full scale") << QVector<float>{7.04f, 6} << "+7.0 dB";
    QTest::newRow("zero") << QVector<float>{0, -1} << "0.0 dB";
}

void tst_BusMarks::readout()
{
    QFETCH(QVector<float>, reports);
    QFETCH(QString, text);
    makeWindow({{"peak_readout", true}});
    for (int i = 0; i + 1 < reports.size(); i += 2) {
        report(reports[i], reports[i + 1], -40, -40);
        tick();
    }
    QCOMPARE(w->busMarks().peakReadoutMark(0)->text(), text);
    QCOMPARE(w->busMarks().peakReadoutMark(1)->text(), QStringLiteral("\u221240.0 dB"));
}

void tst_BusMarks::readoutResetsAfterSetTime()
{
    makeWindow({{"peak_readout", true}, {"peak_readout_reset_seconds", 10}});
    report(-6, -6, -6, -6);
    tick();
    report(-30, -30, -30, -30);
    now = 9999;
    tick();
    QCOMPARE(w->busMarks().peakReadoutMark(0)->text(), QStringLiteral("\u22126.0 dB"));
    now = 10000;
    tick();
    QCOMPARE(w->busMarks().peakReadoutMark(0)->text(), QStringLiteral("\u2014"));
}

// While no mark is shown no frame takes the reports' peaks: turned on later,
// the readout starts from the reports after that, not from the loudest
// before.
void tst_BusMarks::readoutTurnedOnLaterShowsNoOlderPeak()
{
    makeWindow({});
    report(3, 3, 3, 3);
    tick();
    report(-20, -20, -20, -20);
    tick();
    DisplaySettings display;
    display.peakReadout = true;
    w->busMarks().apply(display);
    report(-30, -30, -30, -30);
    tick();
    QCOMPARE(w->busMarks().peakReadoutMark(0)->text(), QStringLiteral("\u221230.0 dB"));
    QCOMPARE(w->busMarks().peakReadoutMark(1)->text(), QStringLiteral("\u221230.0 dB"));
}

void tst_BusMarks::holdMarkRowsAndFall()
{
    makeWindow({{"peak_hold", true}});
    ZELPPMMeter *meter = w->findChild<ZELPPMMeter *>("ProgLeft");
    const int h = meter->height();
    // Where the bar's top row stands for a level: the mark's top row.
    const auto topRowFor = [&](double db) {
        ZELPPMMeter probe;
        probe.resize(meter->size());
        probe.setGradientForground(true);
        probe.storeLevel(db);
        probe.CalculateMeter();
        return h - probe.getBarHeight();
    };

    report(-10, -50, -50, -50);
    tick();
    QCOMPARE(meter->peakHoldRows(), QRect(0, topRowFor(-10), meter->width(), 2));
    QVERIFY(w->findChild<ZELPPMMeter *>("ProgRight")->peakHoldRows().isEmpty());

    // The bar falls away beneath the held mark.
    PaintedRegion fall(meter, w.get());
    for (now = 10; now <= 2000; now += 10) {
        report(-50, -50, -50, -50);
        tick();
    }
    QCOMPARE(meter->peakHoldRows().top(), topRowFor(-10));

    // Then it falls at 13.3 dB/s: 1 s later it stands at -23.3 dB.
    for (; now <= 3000; now += 10)
        tick();
    QCOMPARE(meter->peakHoldRows().top(), topRowFor(-23.3));

    // Each move repaints the rows it leaves and takes, nothing else of the
    // meter (the bar lies still on the floor).
    QCOMPARE(meter->getBarHeight(), 0);
    // A frame the reports above asked for is still queued and runs when the
    // events are processed, at the test's clock, which the loop left a frame
    // past its last tick: drawn now, that frame moves nothing behind the
    // test's back, whichever of its paint and the window's comes first.
    tick();
    QApplication::processEvents();
    PaintedRegion painted(meter, w.get());
    const QRect before = meter->peakHoldRows();
    while (meter->peakHoldRows() == before) {
        now += 10;
        tick();
    }
    const QRect after = meter->peakHoldRows();
    QTRY_VERIFY(!painted.region.isEmpty());
    QCOMPARE(painted.region.boundingRect(), before.united(after));

    // Drawn where it stands, and only there above the bar: the rows the mark
    // left show the background again.
    const QImage image = P::onScreen(*w, meter);
    const int top = meter->peakHoldRows().top();
    QCOMPARE(image.pixel(meter->width() / 2, top), qRgb(255, 255, 255));
    QCOMPARE(image.pixel(meter->width() / 2, top + 1), qRgb(255, 255, 255));
    QVERIFY(image.pixel(meter->width() / 2, top - 1) != qRgb(255, 255, 255));
    QVERIFY(image.pixel(meter->width() / 2, topRowFor(-10)) != qRgb(255, 255, 255));
    QVERIFY(!fall.region.isEmpty());
}

void tst_BusMarks::framesRestWithTheMarks_data()
{
    QTest::addColumn<QVariantMap>("settings");
    QTest::addColumn<qint64>("busyUntilMs");
    QTest::newRow("none") << QVariantMap() << qint64(3000);
    // The bar falls 40 dB at 13.3 dB/s, the hold mark after its 2 s.
    QTest::newRow("peak hold") << QVariantMap{{"peak_hold", true}} << qint64(5100);
    QTest::newRow("readout resetting after 30 s")
        << QVariantMap{{"peak_readout", true}, {"peak_readout_reset_seconds", 30}} << qint64(30000);
    QTest::newRow("over mark") << QVariantMap{{"over_mark", true}} << qint64(3000);
}

// The meters' frames stop once nothing moves, the marks included; a mark
// that holds or falls, or a readout that will reset, keeps them coming.
void tst_BusMarks::framesRestWithTheMarks()
{
    QFETCH(QVariantMap, settings);
    QFETCH(qint64, busyUntilMs);
    makeWindow(settings);
    QTimer *frames = w->frames().timer();
    report(-10, -10, -10, -10);
    tick();
    report(-50, -50, -50, -50);
    for (now = 10; now < busyUntilMs - 100; now += 100) {
        tick();
        QVERIFY2(frames->isActive(), qPrintable(QString::number(now)));
    }
    now = busyUntilMs + 100;
    tick();
    QVERIFY(!frames->isActive());
}

void tst_BusMarks::micWarning_data()
{
    QTest::addColumn<QVariantMap>("settings");
    QTest::addColumn<qint64>("openMs");
    // The text's colour; black: not drawn at all.
    QTest::addColumn<QColor>("colour");

    const QVariantMap both{{"mic_warning_seconds", 60}, {"mic_flash_seconds", 120}};
    const QColor red(255, 0, 0), amber(255, 160, 0), none(0, 0, 0);
    QTest::newRow("off by default") << QVariantMap() << qint64(36000000) << red;
    QTest::newRow("before the first time") << both << qint64(59999) << red;
    QTest::newRow("amber") << both << qint64(60000) << amber;
    QTest::newRow("flash, shown") << both << qint64(120100) << amber;
    QTest::newRow("flash, hidden") << both << qint64(120300) << none;
    QTest::newRow("flash, shown again") << both << qint64(120600) << amber;
}

void tst_BusMarks::micWarning()
{
    QFETCH(QVariantMap, settings);
    QFETCH(qint64, openMs);
    QFETCH(QColor, colour);
    makeWindow(settings);
    w->micTimer().setElapsedSource(readMicOpen);
    QVERIFY(consoleSends(ORVANE_MSG_MIC_ON, int32_t(1)));
    micOpenMs = openMs;
    w->micTimer().tick();
    QLabel *label = w->findChild<QLabel *>(QStringLiteral("label_mictime"));
    QVERIFY(label->isVisible());
    const QImage image = label->grab().toImage();
    for (const QColor &c : {QColor(255, 0, 0), QColor(255, 160, 0)}) {
        const int n = pixelsOf(image, c.rgb());
        QVERIFY2(c == colour ? n > 10 : n == 0, qPrintable(c.name() + " " + QString::number(n)));
    }
}

QTEST_MAIN(tst_BusMarks)
#include "tst_busmarks.moc"
