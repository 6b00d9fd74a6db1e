// SPDX-License-Identifier: GPL-3.0-or-later
#include "probe.h"

#include "lampcolumn.h"
#include "modulestrip.h"
#include "mylabel.h"
#include "zeldigitalclock.h"
#include "zelppmmeter.h"

#include <QtTest>

namespace {

// Checks that the main window lays out its widgets, fonts and artwork in proportion to its size,
// measured against a design of 986x650. A test brings the window to a size and waits until the
// backdrop's pending flag clears, which happens in a paint and not in the resize itself; it then
// compares geometry, point sizes and grabbed pixels with fixed numbers. Two plain-coloured images
// stand in for the artwork and the margin texture, so one pixel tells which of them was painted
// there. The later tests cover the flag itself: what sets it, what clears it, and what leaves it
// set.
const QColor artworkColor(200, 40, 160);
const QColor fillColor(20, 90, 200);

// The window reads its artwork from a file at each rescale, so a fixture
// image is a real file.
QString solidFile(const QTemporaryDir &dir, const QString &name, QSize size, const QColor &color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    const QString path = dir.filePath(name);
    if (!image.save(path, "PNG"))
        return QString();
    return path;
}

// A widget of the window, by its name.
template <typename T = QWidget> T *part(MainWindow &w, const char *name)
{
    return w.findChild<T *>(QLatin1String(name));
}

// Allows a difference of 2 in each channel, so a red of 200 matches 198 to 202. The two fixture
// colours are 180 apart in red, far too much for one to pass as the other.
bool near(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) <= 2 && qAbs(a.green() - b.green()) <= 2 &&
           qAbs(a.blue() - b.blue()) <= 2;
}

} // namespace

using P = MainWindowProbe;

class tst_MainWindowScaling : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs init() and cleanup() around each test function, and around each row of a
    // data-driven one, so every row gets a new window.
    void init();
    void cleanup();
    void geometryFontsAndArtwork_data();
    void geometryFontsAndArtwork();
    void everyWidgetScales();
    void resizeOnlyMarksStale();
    void twoResizesRescaleOnce();
    void artworkChangeRescalesWithoutResize();
    void nullArtworkKeepsLayoutAndFlag();

private:
    // Shows the window at the given size and waits for the paint that rescales.
    void showAt(QSize size);

    // Lives as long as the test object, so the fixture files are shared by all tests and written
    // again under the same names by each init().
    QTemporaryDir dir;
    std::unique_ptr<MainWindow> w;
};

void tst_MainWindowScaling::init()
{
    // The fake is reset before the window is built on it; the timers can only be stopped once the
    // window exists.
    OrvaneFake::reset();
    w = std::make_unique<MainWindow>();
    P::stopTimers(*w);
    // Plain fixture images make it plain where each one lands.
    QVERIFY(dir.isValid());
    const QString artwork = solidFile(dir, "artwork.png", QSize(986, 650), artworkColor);
    const QString fill = solidFile(dir, "fill.png", QSize(1024, 580), fillColor);
    QVERIFY(!artwork.isEmpty() && !fill.isEmpty());
    // Both images are set before the window is first shown, so the rescale that showAt() waits for
    // already works with them.
    w->backdrop().setArtwork(artwork);
    w->backdrop().setTexture(fill);
}

void tst_MainWindowScaling::cleanup()
{
    // Destroys the window now, so that it does not live on into the next init(), which resets the
    // fake first.
    w.reset();
}

void tst_MainWindowScaling::showAt(QSize size)
{
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    // The resize comes after the window is exposed, because only a visible window gets the paint
    // that clears the flag. The size is compared at once, so a size that was not taken fails here
    // and not as a puzzling geometry later.
    w->resize(size);
    QCOMPARE(w->size(), size);
    QTRY_VERIFY(!w->backdrop().rescalePending());
}

// The expected numbers are the design values times the smaller of width/986 and height/650, with
// fractions cut off, plus the artwork's offset in the window.
void tst_MainWindowScaling::geometryFontsAndArtwork_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("progLeft");
    QTest::addColumn<QRect>("analogClock");
    QTest::addColumn<QRect>("module1");
    QTest::addColumn<QRect>("settings");
    QTest::addColumn<QRect>("caption6");
    // Point sizes in the order the test collects them: programme heading, footer, source caption,
    // microphone time, then the digital clock's time and date.
    QTest::addColumn<QList<int>>("fonts");
    // The top-left corner of the artwork in the window, which is also the width of the left margin
    // and the height of the top one.
    QTest::addColumn<QPoint>("artwork");

    QTest::newRow("design 986x650")
        << QSize(986, 650) << QRect(54, 73, 12, 415) << QRect(348, 85, 410, 410)
        << QRect(53, 546, 61, 61) << QRect(900, 28, 25, 25) << QRect(896, 581, 31, 20)
        << QList<int>{15, 10, 10, 12, 40, 24} << QPoint(0, 0);
    QTest::newRow("double 1972x1300")
        << QSize(1972, 1300) << QRect(108, 146, 24, 830) << QRect(696, 170, 820, 820)
        << QRect(106, 1092, 122, 122) << QRect(1800, 56, 50, 50) << QRect(1792, 1162, 62, 40)
        << QList<int>{30, 20, 20, 24, 80, 48} << QPoint(0, 0);
    // The height decides: 900/650 is about 1.385, so the artwork is 1365 wide and leaves (1500 -
    // 1365) / 2 = 67 on the left. ProgLeft's x is 67 + 54 * 1.385, cut to 67 + 74 = 141, and its
    // height is 415 * 1.385, cut to 574.
    QTest::newRow("wider 1500x900")
        << QSize(1500, 900) << QRect(141, 101, 16, 574) << QRect(548, 117, 567, 567)
        << QRect(140, 755, 84, 84) << QRect(1313, 38, 34, 34) << QRect(1307, 804, 42, 27)
        << QList<int>{20, 13, 13, 16, 55, 33} << QPoint(67, 0);
    // The width decides and the factor is 1: sizes and fonts stay those of the design, and every y
    // moves down by (900 - 650) / 2 = 125.
    QTest::newRow("taller 986x900")
        << QSize(986, 900) << QRect(54, 198, 12, 415) << QRect(348, 210, 410, 410)
        << QRect(53, 671, 61, 61) << QRect(900, 153, 25, 25) << QRect(896, 706, 31, 20)
        << QList<int>{15, 10, 10, 12, 40, 24} << QPoint(0, 125);
    QTest::newRow("full HD 1920x1080")
        << QSize(1920, 1080) << QRect(230, 121, 19, 689) << QRect(719, 141, 681, 681)
        << QRect(229, 907, 101, 101) << QRect(1636, 46, 41, 41) << QRect(1629, 965, 51, 33)
        << QList<int>{24, 16, 16, 19, 66, 39} << QPoint(141, 0);
    // The one size here where single and double precision part: the meter is
    // 759 pixels high in single precision, 758 in double.
    QTest::newRow("single precision 1804x1189")
        << QSize(1804, 1189) << QRect(98, 133, 21, 759) << QRect(636, 155, 749, 749)
        << QRect(96, 998, 111, 111) << QRect(1646, 51, 45, 45) << QRect(1638, 1062, 56, 36)
        << QList<int>{27, 18, 18, 21, 73, 43} << QPoint(0, 0);
}

void tst_MainWindowScaling::geometryFontsAndArtwork()
{
    QFETCH(QSize, size);
    QFETCH(QRect, progLeft);
    QFETCH(QRect, analogClock);
    QFETCH(QRect, module1);
    QFETCH(QRect, settings);
    QFETCH(QRect, caption6);
    QFETCH(QList<int>, fonts);
    QFETCH(QPoint, artwork);

    showAt(size);

    QCOMPARE(part(*w, "ProgLeft")->geometry(), progLeft);
    QCOMPARE(part(*w, "AnalogClock")->geometry(), analogClock);
    QCOMPARE(w->moduleStrip().button(0)->geometry(), module1);
    QCOMPARE(w->lampColumn().settingsButton()->geometry(), settings);
    QCOMPARE(part(*w, "label_src_6")->geometry(), caption6);
    // The meters' bars follow their new height at once.
    QCOMPARE(part(*w, "ProgLeft")->height(), progLeft.height());

    const QList<int> actual = {
        part(*w, "proglabel")->font().pointSize(),
        part(*w, "footerlabel")->font().pointSize(),
        part(*w, "label_src_1")->font().pointSize(),
        part(*w, "label_mictime")->font().pointSize(),
        part<ZELDigitalClock>(*w, "DigitalClock")->getTimeDisplayFont().pointSize(),
        part<ZELDigitalClock>(*w, "DigitalClock")->getDateDisplayFont().pointSize()};
    QCOMPARE(actual, fonts);
    // The other headings share the size of the programme heading, and the last source caption that
    // of the first.
    for (const char *heading : {"crmlabel", "timelabel", "signalslabel"})
        QCOMPARE(part(*w, heading)->font().pointSize(), fonts[0]);
    QCOMPARE(part(*w, "label_src_6")->font().pointSize(), fonts[2]);

    // The artwork keeps its proportions and stands between the two textured
    // margins; the bottom-left corner of the design carries no widget.
    const QSize shown = QSize(986, 650).scaled(size, Qt::KeepAspectRatio);
    QCOMPARE(w->backdrop().scaledArtwork().size(), shown);
    const QImage image = w->grab().toImage();
    // Widget coordinates serve as pixel coordinates below, which holds only if the grabbed image
    // has one pixel for each unit of the window's size.
    QCOMPARE(image.size(), size);
    // The last row of the artwork: 899 in the wider window of 1500x900, 125 + 650 - 1 = 774 in the
    // taller one of 986x900.
    const int bottom = artwork.y() + shown.height() - 1;
    QVERIFY(near(image.pixelColor(artwork.x(), bottom), artworkColor));
    QVERIFY(near(image.pixelColor(artwork.x() + shown.width() - 1, bottom), artworkColor));
    // Without a side margin the columns looked at here would lie outside the image. At 1500x900
    // they are 66 and 67 + 1365 = 1432, the margin pixels next to the artwork on either side.
    if (artwork.x() > 0) {
        QVERIFY(near(image.pixelColor(artwork.x() - 1, bottom), fillColor));
        QVERIFY(near(image.pixelColor(artwork.x() + shown.width(), bottom), fillColor));
    }
    // The same check for margins above and below: at 986x900 row 124 is texture, row 125 artwork
    // and row 775 texture again.
    if (artwork.y() > 0) {
        QVERIFY(near(image.pixelColor(0, artwork.y() - 1), fillColor));
        QVERIFY(near(image.pixelColor(0, artwork.y()), artworkColor));
        QVERIFY(near(image.pixelColor(0, bottom + 1), fillColor));
    }
}

// The design place of every scaled widget, in the order the window keeps them.
void tst_MainWindowScaling::everyWidgetScales()
{
    QList<QRect> design = {{54, 73, 12, 415},   {143, 73, 12, 415},  {210, 73, 12, 415},
                           {299, 73, 12, 415},  {348, 85, 410, 410}, {348, 260, 410, 111},
                           {69, 504, 71, 31},   {230, 504, 61, 31},  {485, 504, 141, 31},
                           {810, 504, 141, 31}, {380, 620, 340, 21}, {900, 28, 25, 25}};
    // The six modules stand 164 apart, so the last button is at x = 53 + 5 * 164 = 873 and its
    // caption at 76 + 820 = 896.
    for (int i = 0; i < 6; ++i)
        design << QRect(53 + 164 * i, 546, 61, 61);
    for (int i = 0; i < 6; ++i)
        design << QRect(76 + 164 * i, 581, 31, 20);
    for (int y : {166, 214, 262, 310, 358, 406, 454})
        design << QRect(820, y, 121, 41);
    design << QRect(509, 390, 90, 16);
    design << QRect(368, 214, 370, 40) << QRect(68, 82, 73, 20) << QRect(224, 82, 73, 20)
           << QRect(68, 106, 73, 20) << QRect(224, 106, 73, 20) << QRect(40, 27, 850, 27)
           << QRect(453, 366, 200, 24) << QRect(40, 27, 904, 27);

    // Compares the whole list, so a missing, extra or reordered entry fails even before the window
    // is shown.
    const auto &recorded = w->backdrop().designRects();
    QCOMPARE(QList<QRect>(recorded.begin(), recorded.end()), design);

    // Exactly twice the design in both directions: there are no margins and no fractions to cut,
    // so each expected rectangle is simply doubled.
    showAt(QSize(1972, 1300));
    const auto m = [this](int module) { return w->moduleStrip().button(module); };
    // Must stay in step with the design list above, since the two are matched by index; a widget
    // added to the window's scaling needs an entry in both.
    const QList<QWidget *> widgets = {part(*w, "ProgLeft"),
                                      part(*w, "ProgRight"),
                                      part(*w, "CrmLeft"),
                                      part(*w, "CrmRight"),
                                      part(*w, "AnalogClock"),
                                      part(*w, "DigitalClock"),
                                      part(*w, "proglabel"),
                                      part(*w, "crmlabel"),
                                      part(*w, "timelabel"),
                                      part(*w, "signalslabel"),
                                      part(*w, "footerlabel"),
                                      w->lampColumn().settingsButton(),
                                      m(0),
                                      m(1),
                                      m(2),
                                      m(3),
                                      m(4),
                                      m(5),
                                      part(*w, "label_src_1"),
                                      part(*w, "label_src_2"),
                                      part(*w, "label_src_3"),
                                      part(*w, "label_src_4"),
                                      part(*w, "label_src_5"),
                                      part(*w, "label_src_6"),
                                      part(*w, "label_telring"),
                                      part(*w, "label_onair1"),
                                      part(*w, "label_onair2"),
                                      w->lampColumn().nonStopButton(),
                                      part(*w, "label_silence"),
                                      part(*w, "label_micon"),
                                      part(*w, "label_crmmute"),
                                      part(*w, "label_mictime"),
                                      w->findChild<QWidget *>("clockWarning"),
                                      w->findChild<QWidget *>("peakReadoutProgramme"),
                                      w->findChild<QWidget *>("peakReadoutControlRoom"),
                                      w->findChild<QWidget *>("overProgramme"),
                                      w->findChild<QWidget *>("overControlRoom"),
                                      w->findChild<QWidget *>("linkBanner"),
                                      w->findChild<QWidget *>("endTimeText"),
                                      w->findChild<QWidget *>("titleBand")};
    QCOMPARE(widgets.size(), design.size());
    for (int i = 0; i < widgets.size(); ++i) {
        const QRect &d = design[i];
        QCOMPARE(widgets[i]->geometry(),
                 QRect(2 * d.x(), 2 * d.y(), 2 * d.width(), 2 * d.height()));
    }
}

void tst_MainWindowScaling::resizeOnlyMarksStale()
{
    showAt(QSize(986, 650));
    // The repaint that a resize causes comes later; until then nothing moves.
    w->resize(1972, 1300);
    // No events are processed between the resize and these checks, so no paint can have run yet.
    // The flag must therefore be set by the resize itself, which showAt() also relies on when it
    // waits for it to clear.
    QVERIFY(w->backdrop().rescalePending());
    QCOMPARE(part(*w, "ProgLeft")->geometry(), QRect(54, 73, 12, 415));
    QCOMPARE(part(*w, "proglabel")->font().pointSize(), 15);
    QTRY_VERIFY(!w->backdrop().rescalePending());
    QCOMPARE(part(*w, "ProgLeft")->geometry(), QRect(108, 146, 24, 830));
}

void tst_MainWindowScaling::twoResizesRescaleOnce()
{
    showAt(QSize(986, 650));
    // Installed after the first layout, so only later changes count. A rescale at each resize
    // would give ProgLeft two resize events, to 16x574 and then 24x830; one event shows that the
    // size in between was never laid out.
    EventCounter resizes(part(*w, "ProgLeft"), QEvent::Resize);
    w->resize(1500, 900);
    w->resize(1972, 1300);
    QTRY_VERIFY(!w->backdrop().rescalePending());
    QCOMPARE(part(*w, "ProgLeft")->geometry(), QRect(108, 146, 24, 830));
    QCOMPARE(w->backdrop().scaledArtwork().size(), QSize(1972, 1300));
    QCOMPARE(resizes.seen(), 1);
}

void tst_MainWindowScaling::artworkChangeRescalesWithoutResize()
{
    showAt(QSize(1500, 900));
    const QColor online(30, 220, 60);
    // The image has the old one's size, so the geometry must come out unchanged and only the
    // pixels can show that the new artwork arrived.
    w->backdrop().setArtwork(solidFile(dir, "online.png", QSize(986, 650), online));
    // Any paint of the window does, here the one beneath a label's repaint.
    part(*w, "label_mictime")->update();
    QTRY_VERIFY(!w->backdrop().rescalePending());
    QCOMPARE(w->size(), QSize(1500, 900));
    QCOMPARE(part(*w, "ProgLeft")->geometry(), QRect(141, 101, 16, 574));
    const QImage image = w->grab().toImage();
    // Column 67 is the first of the artwork and column 66 the last of the left margin, both in the
    // bottom row.
    QVERIFY(near(image.pixelColor(67, 899), online));
    QVERIFY(near(image.pixelColor(66, 899), fillColor));
}

void tst_MainWindowScaling::nullArtworkKeepsLayoutAndFlag()
{
    showAt(QSize(986, 650));
    // No file of this name is ever written, so there is no image to load.
    w->backdrop().setArtwork(dir.filePath("missing.png"));
    EventCounter paints(w.get());
    w->resize(1500, 900);
    // Waits for a paint to have happened; otherwise the flag might still be set merely because
    // nothing was painted yet.
    QTRY_VERIFY(paints.seen() > 0);
    QVERIFY(w->backdrop().rescalePending());
    QCOMPARE(part(*w, "ProgLeft")->geometry(), QRect(54, 73, 12, 415));
    // The artwork scaled earlier is kept, so picture and widgets still match each other at the old
    // size.
    QCOMPARE(w->backdrop().scaledArtwork().size(), QSize(986, 650));

    // Once the artwork is back, the pending rescale happens at the next paint.
    w->backdrop().setArtwork(solidFile(dir, "artwork.png", QSize(986, 650), artworkColor));
    w->update();
    QTRY_VERIFY(!w->backdrop().rescalePending());
    // The layout of 1500x900 appears without another resize, so the size change made while the
    // artwork was missing was not lost.
    QCOMPARE(part(*w, "ProgLeft")->geometry(), QRect(141, 101, 16, 574));
}

// Supplies main(). The class with Q_OBJECT is declared in this source file, not in a header, so
// moc's output has to be included after it.
QTEST_MAIN(tst_MainWindowScaling)
#include "tst_mainwindowscaling.moc"
