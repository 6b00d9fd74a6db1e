// SPDX-License-Identifier: GPL-3.0-or-later
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <cstring>
#include <vector>

#include "widgettest.h"
#include "zeldin.h"
#include "zelppmmeter.h"

namespace {

// These four equal the meter's default colours, so tests that set none can compare pixels with
// them. If the defaults change, these must follow.
const QColor minColor(0, 255, 0);
const QColor maxColor(255, 0, 0);
const QColor minBackground(0, 64, 0);
const QColor maxBackground(64, 0, 0);

// A level that lands safely inside the pixel row `height` of a 415-pixel
// meter on the DIN curve from -50 to +5 dB.
double dinLevelFor(int height)
{
    // Runs the scale backwards: takes the wanted row as a share of the range on the curve and
    // turns it back into dB. The added 0.5 aims at the middle of the row, because CalculateMeter()
    // cuts fractions off: height 380 becomes 380.5 of 415 and comes out as 380 in spite of
    // rounding errors.
    const double low = ZEL::dinValue(-50.0);
    const double span = ZEL::dinValue(5.0) - low;
    return 80.0 * std::log10(low + (height + 0.5) * span / 415.0);
}

// True only if the whole row has exactly this colour. The negation says less: !rowIs() holds as
// soon as one pixel differs.
bool rowIs(const QImage &image, int row, const QColor &color)
{
    for (int x = 0; x < image.width(); ++x) {
        if (image.pixelColor(x, row) != color)
            return false;
    }
    return true;
}

// The bar gradient runs from green to red, so its red and green add up to
// about 255; the background's add up to about 64.
bool rowIsBarGradient(const QImage &image, int row)
{
    for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, row);
        // The margin of 15 below 255 absorbs rounding. Solid green or red also adds up to 255 and
        // passes, so this tells bar from background, not gradient from solid.
        if (c.red() + c.green() < 240 || c.blue() != 0)
            return false;
    }
    return true;
}

// The margin above 64 is for rounding as well, and 70 lies far below the bar's 240, so no pixel
// can pass both checks.
bool rowIsBackground(const QImage &image, int row)
{
    for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, row);
        if (c.red() + c.green() > 70 || c.blue() != 0)
            return false;
    }
    return true;
}

} // namespace

// Bar and background are painted from the heights of the last CalculateMeter(), so many tests
// follow one path: size the meter, set it up, store a level, calculate, then grab the image and
// look at its rows. Row 0 is the top and the bar grows from the bottom, so a bar of n rows in a
// 415-row meter begins at row 415 - n.
class tst_ZELPPMMeter : public QObject
{
    Q_OBJECT

private slots:
    void heights_data();
    void heights();
    void unusualLevelsAndRanges_data();
    void unusualLevelsAndRanges();
    void calculateReportsOnlyChanges();
    void gradientBar_data();
    void gradientBar();
    void solidBar();
    void solidBackground();
    void newMeterPaintsEmpty();
    void silenceMarker_data();
    void silenceMarker();
    void silenceMarkerFollowsResize_data();
    void silenceMarkerFollowsResize();
    void repaintRules_data();
    void repaintRules();
    void storeLevelSchedulesNothing();
    void skinImage();
    void stripRepaint_data();
    void stripRepaint();
};

void tst_ZELPPMMeter::heights_data()
{
    QTest::addColumn<bool>("din");
    QTest::addColumn<double>("level");
    QTest::addColumn<int>("bar");
    QTest::addColumn<int>("zero");
    QTest::addColumn<double>("stored");

    // The curve is 10 to the power of dB / 80, which dinLevelFor() inverts. For -10 dB: (0.7499 -
    // 0.2371) / (1.1548 - 0.2371) = 0.5588 of 415 rows, or 231.9, cut to 231. The 0 dB height of
    // 345 does not depend on the level, so it is the same in each row.
    const struct
    {
        double db;
        int bar;
    } din[] = {{5, 415},   {0, 345},   {-3, 307}, {-6, 273}, {-10, 231}, {-15, 186},
               {-20, 147}, {-25, 112}, {-30, 83}, {-40, 35}, {-50, 0}};
    for (const auto &row : din)
        QTest::addRow("din %g dB", row.db) << true << row.db << row.bar << 345 << row.db;

    // On the linear scale a level covers its share of the 55 dB range: 0 dB is 50 / 55 * 415 =
    // 377.3, cut to 377, and -10 dB is 40 / 55 * 415 = 301.8, cut to 301.
    QTest::newRow("linear 0 dB") << false << 0.0 << 377 << 377 << 0.0;
    QTest::newRow("linear -10 dB") << false << -10.0 << 301 << 377 << -10.0;
    QTest::newRow("linear -40 dB") << false << -40.0 << 75 << 377 << -40.0;
    // A level outside the range is cut to its limit, and getdBPosition() then returns that limit,
    // not the value passed in.
    QTest::newRow("above the top is clamped") << true << 12.0 << 415 << 345 << 5.0;
    QTest::newRow("below the floor is clamped") << true << -70.0 << 0 << 345 << -50.0;
    QTest::newRow("linear above the top") << false << 12.0 << 415 << 377 << 5.0;
}

// The heights are checked twice: as computed, and as the rows the bar fills.
void tst_ZELPPMMeter::heights()
{
    QFETCH(bool, din);
    QFETCH(double, level);
    QFETCH(int, bar);
    QFETCH(int, zero);
    QFETCH(double, stored);

    ZELPPMMeter meter;
    meter.resize(12, 415);
    meter.setDINCurve(din);
    meter.storeLevel(level);
    meter.CalculateMeter();
    QCOMPARE(meter.getBarHeight(), bar);
    QCOMPARE(meter.getZeroHeight(), zero);
    QCOMPARE(meter.getdBPosition(), stored);

    const QImage image = meter.grab().toImage();
    QCOMPARE(image.height(), 415);
    if (bar > 0) {
        // The solid bar changes colour at the 0 dB height. A bar of exactly that height, 345 of
        // 345, has no red row yet, hence > and not >=.
        const QColor top = bar > zero ? maxColor : minColor;
        QVERIFY(rowIs(image, 415 - bar, top));
        QVERIFY(rowIs(image, 414, minColor));
    }
    if (bar < 415) {
        // The row just above the bar must not be filled with either bar colour. A full bar of 415
        // has no such row, which the condition leaves out.
        QVERIFY(!rowIs(image, 414 - bar, minColor));
        QVERIFY(!rowIs(image, 414 - bar, maxColor));
    }
}

void tst_ZELPPMMeter::unusualLevelsAndRanges_data()
{
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<double>("level");
    QTest::addColumn<double>("stored");

    QTest::newRow("NaN level rests on the floor") << -50.0 << 5.0 << double(NAN) << -50.0;
    QTest::newRow("empty range") << 0.0 << 0.0 << -10.0 << 0.0;
    // With the limits the wrong way round the upper one wins: 0 dB ends at -50.
    QTest::newRow("inverted range") << 5.0 << -50.0 << 0.0 << -50.0;
    QTest::newRow("almost empty range") << -50.0 << -49.9999999999 << 0.0 << -49.9999999999;
}

void tst_ZELPPMMeter::unusualLevelsAndRanges()
{
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(double, level);
    QFETCH(double, stored);

    for (bool din : {true, false}) {
        ZELPPMMeter meter;
        meter.resize(12, 415);
        meter.setDINCurve(din);
        meter.setMindBPosition(min);
        meter.setMaxdBPosition(max);
        meter.storeLevel(level);
        meter.CalculateMeter();
        QCOMPARE(meter.getdBPosition(), stored);
        // Written as a negation to take in both the empty and the inverted range. The almost empty
        // range is valid, so only its stored level and its painting are checked.
        if (!(max > min)) {
            QCOMPARE(meter.getBarHeight(), 0);
            QCOMPARE(meter.getZeroHeight(), 0);
        }
        // Painting such a meter must neither crash nor overflow.
        const QImage image = meter.grab().toImage();
        QCOMPARE(image.height(), 415);
    }
}

void tst_ZELPPMMeter::calculateReportsOnlyChanges()
{
    ZELPPMMeter meter;
    meter.resize(12, 415);
    meter.storeLevel(-10.0);
    QVERIFY(meter.CalculateMeter());
    QVERIFY(!meter.CalculateMeter());

    // A change below one pixel is no change.
    meter.storeLevel(-10.01);
    // -10 dB gives 231.89 rows and -10.01 dB 231.79, both cut to 231.
    QVERIFY(!meter.CalculateMeter());

    // A new height alone moves the bar.
    meter.resize(12, 200);
    QVERIFY(meter.CalculateMeter());
}

void tst_ZELPPMMeter::gradientBar_data()
{
    QTest::addColumn<int>("bar");
    QTest::addColumn<int>("solidFrom");
    QTest::addColumn<int>("gradientFrom");

    // 415 rows: half is 208, so the gradient starts one row below 415 - bar.
    QTest::newRow("bar 300") << 300 << 205 << 116;
    // 415 - 209 = 206, so row 206 is still solid and the gradient has row 207 alone before the
    // solid half begins at 208.
    QTest::newRow("bar 209") << 209 << 206 << 207;
    QTest::newRow("bar 208, solid only") << 208 << 207 << -1;
    QTest::newRow("bar 150, solid only") << 150 << 265 << -1;
}

void tst_ZELPPMMeter::gradientBar()
{
    QFETCH(int, bar);
    QFETCH(int, solidFrom);
    QFETCH(int, gradientFrom);

    ZELPPMMeter meter;
    meter.resize(12, 415);
    meter.setGradientForground(true);
    meter.storeLevel(dinLevelFor(bar));
    meter.CalculateMeter();
    QCOMPARE(meter.getBarHeight(), bar);

    const QImage image = meter.grab().toImage();
    // Each row is put into one of three classes. The gradient is asked first because the ranges
    // overlap: bar 300 has its solid part from 205, yet rows 205 to 207 count as gradient.
    for (int row = 0; row < 415; ++row) {
        const char *where = qPrintable(QString::number(row));
        if (gradientFrom >= 0 && row >= gradientFrom && row < 208)
            QVERIFY2(rowIsBarGradient(image, row), where);
        else if (row >= solidFrom)
            QVERIFY2(rowIs(image, row, minColor), where);
        else
            QVERIFY2(rowIsBackground(image, row), where);
    }
    // Bar 209 has a single gradient row, which would be compared with itself, so only the tall
    // gradient is tested for its direction.
    if (gradientFrom >= 0 && gradientFrom < 200) {
        // Red grows towards the top.
        QVERIFY(image.pixelColor(0, gradientFrom).red() > image.pixelColor(0, 207).red());
    }
}

void tst_ZELPPMMeter::solidBar()
{
    ZELPPMMeter meter;
    meter.resize(12, 415);
    // 380 rows reach past the 0 dB height of 345, so both colours show: the bar starts at row 415
    // - 380 = 35 and changes at row 415 - 345 = 70.
    meter.storeLevel(dinLevelFor(380));
    meter.CalculateMeter();
    QCOMPARE(meter.getBarHeight(), 380);

    const QImage image = meter.grab().toImage();
    for (int row = 70; row < 415; ++row)
        QVERIFY2(rowIs(image, row, minColor), qPrintable(QString::number(row)));
    for (int row = 35; row < 70; ++row)
        QVERIFY2(rowIs(image, row, maxColor), qPrintable(QString::number(row)));
    QVERIFY(!rowIs(image, 34, maxColor));
}

void tst_ZELPPMMeter::solidBackground()
{
    ZELPPMMeter meter;
    meter.resize(12, 415);
    meter.setGradientBackground(false);
    // Without this call the 0 dB height would still be 0 and the background would not change
    // colour at row 70; newMeterPaintsEmpty() covers that case. The level is the default -50 dB,
    // so no bar hides the background.
    meter.CalculateMeter();

    const QImage image = meter.grab().toImage();
    for (int row = 70; row < 415; ++row)
        QVERIFY2(rowIs(image, row, minBackground), qPrintable(QString::number(row)));
    for (int row = 0; row < 70; ++row)
        QVERIFY2(rowIs(image, row, maxBackground), qPrintable(QString::number(row)));
}

void tst_ZELPPMMeter::newMeterPaintsEmpty()
{
    ZELPPMMeter meter;
    meter.resize(12, 415);
    meter.setGradientBackground(false);
    // A level alone sets no heights. With the 0 dB height at 0 the whole background lies above it,
    // so the loop expects the upper colour in all rows although the level is 0 dB.
    meter.setdBPosition(0.0);

    // It paints every pixel itself, so nothing is erased before a paint.
    QVERIFY(meter.testAttribute(Qt::WA_OpaquePaintEvent));

    // No heights until the first CalculateMeter(): all background, no bar.
    const QImage image = meter.grab().toImage();
    for (int row = 0; row < 415; ++row)
        QVERIFY2(rowIs(image, row, maxBackground), qPrintable(QString::number(row)));
}

void tst_ZELPPMMeter::silenceMarker_data()
{
    QTest::addColumn<bool>("din");
    QTest::newRow("din curve") << true;
    // Both cases expect the same line, because the marker sits on the DIN curve whatever the bar
    // uses: -40 dB is 35 rows up, y = 380. On the linear scale it would be 75 rows up, y = 340.
    QTest::newRow("linear") << false;
}

void tst_ZELPPMMeter::silenceMarker()
{
    QFETCH(bool, din);

    ZELPPMMeter meter;
    meter.resize(12, 415);
    meter.setDINCurve(din);
    meter.CalculateMeter();
    meter.setSilenceDetectiondBPosition(-40.0);

    const QImage before = meter.grab().toImage();
    QVERIFY(!rowIs(before, 380, maxColor));

    meter.setSilenceDetectionEnable(true);
    const QImage image = meter.grab().toImage();
    const QColor red(255, 0, 0);
    // A 3-pixel pen centred on the line y = 380 between rows 379 and 380.
    QVERIFY(rowIs(image, 379, red));
    QVERIFY(rowIs(image, 380, red));
    QVERIFY(!rowIs(image, 376, red));
    QVERIFY(!rowIs(image, 383, red));
}

void tst_ZELPPMMeter::silenceMarkerFollowsResize_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("line");
    // -40 dB: 35 of 415 rows up, so the line lies at y = 380 before.
    QTest::newRow("smaller") << 200 << 183;
    // -40 dB is 0.0862 of the range: 0.0862 * 600 = 51.7, cut to 51, and 600 - 51 = 549. At 200
    // rows it is 17, giving 183.
    QTest::newRow("taller") << 600 << 549;
}

// A host other than the meter bridge (a form in Designer) resizes the meter
// and never calls CalculateMeter(): the line must still sit where the height
// puts it, not where it was.
void tst_ZELPPMMeter::silenceMarkerFollowsResize()
{
    QFETCH(int, height);
    QFETCH(int, line);

    ZELPPMMeter meter;
    meter.resize(12, 415);
    meter.setSilenceDetectiondBPosition(-40.0);
    meter.setSilenceDetectionEnable(true);
    meter.CalculateMeter();
    QVERIFY(rowIs(meter.grab().toImage(), 380, maxColor));

    meter.resize(12, height);
    const QImage image = meter.grab().toImage();
    QCOMPARE(image.height(), height);
    QVERIFY(rowIs(image, line - 1, maxColor));
    QVERIFY(rowIs(image, line, maxColor));
    // A red row outside the four around the line would be the marker left at its old place.
    // Nothing else can be mistaken for it: the bar is empty and the background is not pure red.
    for (int row = 0; row < height; ++row) {
        if (row < line - 2 || row > line + 1)
            QVERIFY2(!rowIs(image, row, maxColor), qPrintable(QString::number(row)));
    }
}

void tst_ZELPPMMeter::repaintRules_data()
{
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("paints");

    // Setting the level repaints even when the value is unchanged, and so do the four colour
    // setters below. The other properties with an unchanged value cause no paint.
    QTest::newRow("level, same") << QByteArray("dBPosition") << QVariant(-50.0) << 1;
    QTest::newRow("MindBPosition, same") << QByteArray("MindBPosition") << QVariant(-50.0) << 0;
    QTest::newRow("MindBPosition, new") << QByteArray("MindBPosition") << QVariant(-60.0) << 1;
    QTest::newRow("MaxdBPosition, same") << QByteArray("MaxdBPosition") << QVariant(5.0) << 0;
    QTest::newRow("MaxdBPosition, new") << QByteArray("MaxdBPosition") << QVariant(10.0) << 1;
    // The release rate changes no pixel, so even a new value asks for no paint.
    QTest::newRow("ReleasePerSecond, new") << QByteArray("ReleasePerSecond") << QVariant(20.0) << 0;
    QTest::newRow("DINCurve, same") << QByteArray("DINCurve") << QVariant(true) << 0;
    QTest::newRow("DINCurve, new") << QByteArray("DINCurve") << QVariant(false) << 1;
    QTest::newRow("GradientBackground, same")
        << QByteArray("GradientBackground") << QVariant(true) << 0;
    QTest::newRow("GradientForground, same")
        << QByteArray("GradientForground") << QVariant(false) << 0;
    QTest::newRow("GradientForground, new")
        << QByteArray("GradientForground") << QVariant(true) << 1;
    QTest::newRow("MaxColor, same") << QByteArray("MaxColor") << QVariant(maxColor) << 1;
    QTest::newRow("MinColor, same") << QByteArray("MinColor") << QVariant(minColor) << 1;
    QTest::newRow("MaxBackgroundColor, same")
        << QByteArray("MaxBackgroundColor") << QVariant(maxBackground) << 1;
    QTest::newRow("MinBackgroundColor, same")
        << QByteArray("MinBackgroundColor") << QVariant(minBackground) << 1;
    QTest::newRow("skin variable, same")
        << QByteArray("SkinEnvironmentVariable") << QVariant(QString()) << 0;
    QTest::newRow("skin variable, new")
        << QByteArray("SkinEnvironmentVariable") << QVariant(QString("TALVIX_NO_SKIN")) << 1;
    QTest::newRow("skin file, same")
        << QByteArray("PPMMeterBackgroundFileName") << QVariant(QString()) << 0;
}

void tst_ZELPPMMeter::repaintRules()
{
    QFETCH(QByteArray, property);
    QFETCH(QVariant, value);
    QFETCH(int, paints);

    ZELPPMMeter meter;
    meter.resize(12, 415);
    meter.show();
    QVERIFY(QTest::qWaitForWindowExposed(&meter));
    EventCounter counter(&meter);
    // Drops the paints caused by showing the window, leaving those of the write below to be
    // counted.
    counter.take();

    QVERIFY(meter.setProperty(property, value));
    QCOMPARE(counter.take(), paints);
}

// The main window's release step stores levels this way and repaints only
// when the bar moved; the threshold setters leave the repaint to it as well.
void tst_ZELPPMMeter::storeLevelSchedulesNothing()
{
    ZELPPMMeter meter;
    meter.resize(12, 415);
    meter.show();
    QVERIFY(QTest::qWaitForWindowExposed(&meter));
    EventCounter counter(&meter);
    counter.take();

    meter.storeLevel(-3.0);
    meter.setSilenceDetectiondBPosition(-30.0);
    meter.setSilenceDetectionEnable(true);
    QCOMPARE(counter.take(), 0);
    QCOMPARE(meter.getdBPosition(), -3.0);
    QCOMPARE(meter.getBarHeight(), 0);
}

void tst_ZELPPMMeter::skinImage()
{
    QTemporaryDir skin;
    QVERIFY(skin.isValid());
    QImage picture(12, 415, QImage::Format_RGB32);
    picture.fill(QColor(0, 0, 255));
    QVERIFY(picture.save(skin.filePath("meter.png")));
    // The variable holds the folder and the property only the file name. It has to be set before
    // the name, since the folder is looked up at that moment.
    qputenv("TALVIX_TEST_SKIN", skin.path().toUtf8());

    ZELPPMMeter meter;
    meter.resize(12, 415);
    // See-through backgrounds, so the image shows.
    meter.setMinBackgroundColor(QColor(0, 0, 0, 0));
    meter.setMaxBackgroundColor(QColor(0, 0, 0, 0));
    meter.setSkinEnvironmentVariable("TALVIX_TEST_SKIN");
    meter.setPPMMeterBackgroundFileName("meter.png");
    QCOMPARE(renderOn(meter, Qt::white).pixelColor(5, 100), QColor(0, 0, 255));

    // A file that cannot be read drops the old image.
    meter.setPPMMeterBackgroundFileName("missing.png");
    QCOMPARE(renderOn(meter, Qt::white).pixelColor(5, 100), QColor(Qt::white));

    // The folder is read when the name changes, not when the environment does.
    meter.setPPMMeterBackgroundFileName("meter.png");
    qunsetenv("TALVIX_TEST_SKIN");
    QCOMPARE(renderOn(meter, Qt::white).pixelColor(5, 100), QColor(0, 0, 255));
}

void tst_ZELPPMMeter::stripRepaint_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("gradient");
    QTest::addColumn<bool>("din");

    // 415, 689 and 101 rows are odd and 830 is even, so the middle where gradient and solid part
    // meet is rounded for some sizes and exact for another.
    for (const QSize size : {QSize(12, 415), QSize(19, 689), QSize(24, 830), QSize(7, 101)}) {
        for (bool gradient : {true, false}) {
            QTest::addRow("%dx%d %s", size.width(), size.height(), gradient ? "gradient" : "solid")
                << size << gradient << true;
        }
    }
    QTest::newRow("linear 19x689") << QSize(19, 689) << true << false;
}

// A meter repaints only the rows that changed, into what the previous paints
// left behind; at every step the result must be the whole repaint's pixels.
// The levels rise and fall in the window's own steps, so the bar's top passes
// every row near the middle, where the gradient and the solid part meet.
void tst_ZELPPMMeter::stripRepaint()
{
    QFETCH(QSize, size);
    QFETCH(bool, gradient);
    QFETCH(bool, din);

    ZELPPMMeter meter;
    meter.resize(size);
    meter.setGradientForground(gradient);
    meter.setDINCurve(din);
    meter.setSilenceDetectiondBPosition(-20.0);
    meter.setSilenceDetectionEnable(true);
    meter.CalculateMeter();
    QImage screen(size, QImage::Format_RGB32);
    // The first paint must be a whole one: a new QImage has undefined contents, and the strips
    // later add only the changed rows.
    meter.render(&screen);

    std::vector<double> levels;
    for (double db = -50.0; db < 5.0; db += 0.9)
        levels.push_back(db);
    for (double db = 5.0; db > -50.0; db -= 0.133)
        levels.push_back(db);
    for (double db : {-3.0, -40.0, 5.0, -50.0, -1.0, -49.0})
        levels.push_back(db);

    int changes = 0;
    for (double db : levels) {
        // Read before showLevel(), which replaces the height. If that returns false the bar stays
        // where it was and there is nothing to repaint.
        const int before = meter.getBarHeight();
        if (!meter.showLevel(db))
            continue;
        ++changes;
        const QRect strip = meter.changedRows(before, meter.getBarHeight());
        QVERIFY(!strip.isEmpty());
        // A strip as tall as the meter would pass the comparison below without proving anything,
        // so it is allowed only when the bar starts or ends at 0.
        QVERIFY(strip.height() < size.height() || before == 0 || meter.getBarHeight() == 0);
        // The offset puts the strip at its own place in screen; without it the rows would land at
        // the top.
        meter.render(&screen, strip.topLeft(), QRegion(strip));
        const QImage whole = meter.grab().toImage().convertToFormat(QImage::Format_RGB32);
        if (screen != whole) {
            int row = 0;
            while (screen.scanLine(row) &&
                   std::memcmp(screen.constScanLine(row), whole.constScanLine(row),
                               size_t(screen.bytesPerLine())) == 0)
                ++row;
            QFAIL(qPrintable(QString("level %1 dB, bar %2 -> %3 rows, strip %4..%5: row %6 "
                                     "differs")
                                 .arg(db)
                                 .arg(before)
                                 .arg(meter.getBarHeight())
                                 .arg(strip.top())
                                 .arg(strip.bottom())
                                 .arg(row)));
        }
    }
    // Guards against an empty run: if showLevel() reported no changes, the loop would skip all its
    // checks and pass.
    QVERIFY(changes > 100);
}

QTEST_MAIN(tst_ZELPPMMeter)
#include "tst_zelppmmeter.moc"
