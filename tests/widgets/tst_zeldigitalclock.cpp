// SPDX-License-Identifier: GPL-3.0-or-later
#include <QBackingStore>
#include <QPaintEvent>
#include <QPainter>
#include <QtTest>

#include "comparedrawing.h"
#include "widgettest.h"
#include "zeldigitalclock.h"

namespace {

// Compares a digital clock widget with reference pictures that the tests paint themselves with
// drawText. A fake clock supplies the moment and checkTime() makes the face take it up, after
// which the face is rendered and the two images are compared. Larger fonts and other pixel ratios
// get tests of their own, since the face keeps drawn glyphs there that could go stale. The last
// test works on an exposed window and compares what partial repaints leave in it with a whole
// paint.
const QDate day(2026, 12, 18);

// Sized in pixels, not points, so the screen's resolution doesn't change the result.
QFont dejaVu(int pixels)
{
    QFont font("DejaVu Sans");
    font.setPixelSize(pixels);
    return font;
}

// Size, fonts and colours match those fixed in expected(); a change here has to be made there too.
struct Clock : ZELDigitalClock
{
    Clock()
    {
        resize(410, 111);
        setTimeDisplayFont(dejaVu(40));
        setDateDisplayFont(dejaVu(16));
        setTimeDisplayFontColor(Qt::black);
        setDateDisplayFontColor(Qt::darkBlue);
    }
};

// What the clock should show: each text centred in its rectangle.
QImage expected(const QString &time, const QString &date, int dateTop)
{
    // Each text gets a rectangle of half the height, 111 / 2 = 55 in whole numbers. The date's
    // starts at dateTop, so it may reach over the lower edge of the time's.
    QImage image(410, 111, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!time.isEmpty()) {
        painter.setPen(Qt::black);
        painter.setFont(dejaVu(40));
        painter.drawText(QRect(0, 0, 410, 55), Qt::AlignCenter, time);
    }
    if (!date.isEmpty()) {
        painter.setPen(Qt::darkBlue);
        painter.setFont(dejaVu(16));
        painter.drawText(QRect(0, dateTop, 410, 55), Qt::AlignCenter, date);
    }
    return image;
}

// Counts the pixels that aren't pure white, both end rows included; each comparison adds 0 or 1.
int inkIn(const QImage &image, int firstRow, int lastRow)
{
    int ink = 0;
    for (int y = firstRow; y <= lastRow; ++y) {
        for (int x = 0; x < image.width(); ++x)
            ink += image.pixelColor(x, y) != Qt::white;
    }
    return ink;
}

} // namespace

class tst_ZELDigitalClock : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void texts_data();
    void texts();
    void nextDayAfterMidnight();
    void textsFollowEveryTick();
    void unsetColourDrawsInTheTextColour();
    void repaintRules();
    void repaintOncePerSecond();
    void largeTimeAsDrawn_data();
    void largeTimeAsDrawn();
    void largeDateFollowsChanges();
    void largeTimeFollowsThePixelRatio();
    void secondsRepaintOnlyWhatChanged_data();
    void secondsRepaintOnlyWhatChanged();

private:
    FakeClock clock;
};

void tst_ZELDigitalClock::initTestCase()
{
    // Without the font every text would render blank and still compare equal.
    QCOMPARE(QFontInfo(dejaVu(40)).family(), QString("DejaVu Sans"));
}

// An empty timeText or dateText means that this line isn't drawn. With the time off, the date
// moves up to the top.
void tst_ZELDigitalClock::texts_data()
{
    QTest::addColumn<QTime>("time");
    QTest::addColumn<bool>("timeOn");
    QTest::addColumn<bool>("dateOn");
    QTest::addColumn<bool>("widgetFont");
    QTest::addColumn<QString>("timeText");
    QTest::addColumn<QString>("dateText");

    const QString date = "Fri 18 Dec 2026";
    QTest::newRow("morning") << QTime(9, 5, 3) << true << true << false << "09:05:03" << date;
    QTest::newRow("last second of the day")
        << QTime(23, 59, 59) << true << true << false << "23:59:59" << date;
    QTest::newRow("date alone takes the upper half")
        << QTime(9, 5, 3) << false << true << false << QString() << date;
    QTest::newRow("time alone") << QTime(9, 5, 3) << true << false << false << "09:05:03"
                                << QString();
    QTest::newRow("nothing") << QTime(9, 5, 3) << false << false << false << QString() << QString();
    QTest::newRow("the widget's own font plays no part")
        << QTime(9, 5, 3) << true << true << true << "09:05:03" << date;
}

void tst_ZELDigitalClock::texts()
{
    QFETCH(QTime, time);
    QFETCH(bool, timeOn);
    QFETCH(bool, dateOn);
    QFETCH(bool, widgetFont);
    QFETCH(QString, timeText);
    QFETCH(QString, dateText);

    Clock face;
    face.setTimeDisplay(timeOn);
    face.setDateDisplay(dateOn);
    if (widgetFont) {
        // Differs from the display fonts in family, weight, slant and spacing, so any influence of
        // the widget's font would show in the picture.
        QFont odd("DejaVu Serif", 30, QFont::Bold, true);
        odd.setLetterSpacing(QFont::AbsoluteSpacing, 4);
        face.setFont(odd);
    }
    clock.set(QDateTime(day, time));
    face.checkTime();

    // The date starts at the time font's line height, not at the middle.
    const int dateTop = timeOn ? QFontMetrics(dejaVu(40)).height() : 0;
    // If the line height happened to be 55, the picture couldn't tell the two placings apart.
    QVERIFY(dateTop != 55);
    const QImage image = renderOn(face, Qt::white);
    COMPARE_DRAWING(image, expected(timeText, dateText, dateTop));
    // Guards against two blank pictures comparing equal.
    if (timeOn)
        QVERIFY(inkIn(image, 0, 54) > 100);
    if (!timeOn && !dateOn)
        QCOMPARE(inkIn(image, 0, 110), 0);
}

void tst_ZELDigitalClock::nextDayAfterMidnight()
{
    Clock face;
    // The face has to show the old day first, so that the date must change in the same tick as the
    // time.
    clock.set(QDateTime(day, QTime(23, 59, 59)));
    face.checkTime();
    clock.set(QDateTime(day.addDays(1), QTime(0, 0, 0)));
    face.checkTime();

    const int dateTop = QFontMetrics(dejaVu(40)).height();
    COMPARE_DRAWING(renderOn(face, Qt::white), expected("00:00:00", "Sat 19 Dec 2026", dateTop));
}

// A new clock shows the time at once, not only from the next second on; a
// tick shows the newest texts.
void tst_ZELDigitalClock::textsFollowEveryTick()
{
    // Set before the face is built: the first picture is taken without a checkTime() from the
    // test.
    clock.set(QDateTime(day, QTime(9, 4, 59)));
    Clock face;
    const int dateTop = QFontMetrics(dejaVu(40)).height();
    COMPARE_DRAWING(renderOn(face, Qt::white), expected("09:04:59", "Fri 18 Dec 2026", dateTop));

    clock.set(QDateTime(day, QTime(9, 5, 0)));
    face.checkTime();
    COMPARE_DRAWING(renderOn(face, Qt::white), expected("09:05:00", "Fri 18 Dec 2026", dateTop));
}

void tst_ZELDigitalClock::unsetColourDrawsInTheTextColour()
{
    ZELDigitalClock face;
    face.resize(410, 111);
    face.setTimeDisplayFont(dejaVu(40));
    // The face is given no font colours, so its text should take the palette's WindowText.
    QPalette palette = face.palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 255));
    face.setPalette(palette);
    clock.set(QDateTime(day, QTime(8, 8, 8)));
    face.checkTime();

    const QImage image = renderOn(face, Qt::white);
    int blue = 0;
    for (int y = 0; y < 55; ++y) {
        for (int x = 0; x < 410; ++x) {
            // Blue blended with white lowers red and green equally, so an edge pixel passes and a
            // tint of another colour fails.
            const QColor c = image.pixelColor(x, y);
            if (c == QColor(0, 0, 255))
                ++blue;
            else
                QVERIFY(c.red() == c.green());
        }
    }
    QVERIFY(blue > 50);
}

void tst_ZELDigitalClock::repaintRules()
{
    Clock face;
    face.show();
    QVERIFY(QTest::qWaitForWindowExposed(&face));
    const QMetaObject *meta = face.metaObject();
    // Clock has no Q_OBJECT, so this is the meta-object of ZELDigitalClock, and the difference
    // counts the properties that class declares itself. Adding one there means changing the 6.
    QCOMPARE(meta->propertyCount() - meta->propertyOffset(), 6);
    QCOMPARE(propertyRepaintFault(face), QString());
}

void tst_ZELDigitalClock::repaintOncePerSecond()
{
    clock.set(QDateTime(day, QTime(9, 5, 0)));
    Clock face;
    face.show();
    QVERIFY(QTest::qWaitForWindowExposed(&face));
    EventCounter counter(&face);
    counter.take();

    // A first tick in second 0 waits for second 1.
    face.checkTime();
    QCOMPARE(counter.take(), 0);
    clock.set(QDateTime(day, QTime(9, 5, 1)));
    face.checkTime();
    // The second call in the same second must add no repaint.
    face.checkTime();
    QCOMPARE(counter.take(), 1);

    clock.set(QDateTime(day, QTime(9, 5, 2)));
    // Waits in the event loop for the face's own timer, as the test makes no tick here.
    QTRY_COMPARE(counter.seen(), 1);
}

void tst_ZELDigitalClock::largeTimeAsDrawn_data()
{
    // The date takes half this size. The size's height is halved in whole numbers for each text's
    // rectangle: 369 gives 184, 201 gives 100.
    QTest::addColumn<int>("pixels");
    QTest::addColumn<QSize>("size");

    QTest::newRow("full HD") << 88 << QSize(681, 184);
    QTest::newRow("4K") << 176 << QSize(1362, 369);
    QTest::newRow("odd sizes") << 101 << QSize(777, 201);
}

// Past the size of the painter's glyph cache the time is copied glyph by
// glyph from strips of its own; it must show as drawText draws it.
void tst_ZELDigitalClock::largeTimeAsDrawn()
{
    QFETCH(int, pixels);
    QFETCH(QSize, size);

    // One face serves the whole list of times, so whatever it keeps from one is there when the
    // next is drawn. 09:05:03 to 09:05:04 changes one digit, the step to 09:05:13 two, and
    // 10:11:17 repeats a character in several places.
    ZELDigitalClock face;
    face.resize(size);
    face.setTimeDisplayFont(dejaVu(pixels));
    face.setDateDisplayFont(dejaVu(pixels / 2));
    face.setTimeDisplayFontColor(Qt::white);
    face.setDateDisplayFontColor(QColor(255, 255, 255, 200));
    const QColor ground(20, 30, 40);
    // Each glyph is kept by its place and character: the next second must
    // not show the last one's digit.
    for (const QTime &time :
         {QTime(9, 5, 3), QTime(9, 5, 4), QTime(9, 5, 13), QTime(23, 59, 59), QTime(10, 11, 17)}) {
        clock.set(QDateTime(day, time));
        face.checkTime();
        QImage want(size, QImage::Format_ARGB32);
        want.fill(ground);
        QPainter painter(&want);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::white);
        painter.setFont(dejaVu(pixels));
        painter.drawText(QRect(0, 0, size.width(), size.height() / 2), Qt::AlignCenter,
                         time.toString("hh:mm:ss"));
        // Read while the painter still has the time's font, since the date starts one line height
        // of that font down.
        const int dateTop = painter.fontMetrics().height();
        painter.setPen(QColor(255, 255, 255, 200));
        painter.setFont(dejaVu(pixels / 2));
        painter.drawText(QRect(0, dateTop, size.width(), size.height() / 2), Qt::AlignCenter,
                         "Fri 18 Dec 2026");
        painter.end();
        COMPARE_DRAWING(renderOn(face, ground), want);
    }
}

// Where its glyphs are filled as paths the date is copied from a picture of
// its line: the next day and a new colour must show at once.
void tst_ZELDigitalClock::largeDateFollowsChanges()
{
    const QSize size(1362, 369);
    ZELDigitalClock face;
    face.resize(size);
    // Small on purpose, so that the date at 88 pixels is the large text here.
    face.setTimeDisplayFont(dejaVu(20));
    face.setTimeDisplayFontColor(Qt::white);
    face.setDateDisplayFont(dejaVu(88));
    const QColor ground(20, 30, 40);
    // The second entry changes the date's text and keeps the colour. The third keeps the text and
    // changes the colour, so a picture looked up by text alone would fail.
    const std::pair<QDateTime, QColor> moments[] = {
        {QDateTime(day, QTime(23, 59, 59)), Qt::white},
        {QDateTime(day.addDays(1), QTime(0, 0, 0)), Qt::white},
        {QDateTime(day.addDays(1), QTime(0, 0, 1)), QColor(255, 200, 0, 200)},
    };
    for (const auto &[moment, colour] : moments) {
        clock.set(moment);
        face.checkTime();
        // Set after the tick and before the face is drawn, when a picture from the previous turn
        // may still be held.
        face.setDateDisplayFontColor(colour);
        QImage want(size, QImage::Format_ARGB32);
        want.fill(ground);
        QPainter painter(&want);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::white);
        painter.setFont(dejaVu(20));
        painter.drawText(QRect(0, 0, size.width(), size.height() / 2), Qt::AlignCenter,
                         moment.time().toString("hh:mm:ss"));
        const int dateTop = painter.fontMetrics().height();
        painter.setPen(colour);
        painter.setFont(dejaVu(88));
        painter.drawText(QRect(0, dateTop, size.width(), size.height() / 2), Qt::AlignCenter,
                         moment.date().toString("ddd d MMM yyyy"));
        painter.end();
        COMPARE_DRAWING(renderOn(face, ground), want);
    }
}

// A window moved to a screen of another pixel ratio must not show the time's
// strips of the old one, scaled.
void tst_ZELDigitalClock::largeTimeFollowsThePixelRatio()
{
    const QSize size(1362, 369);
    clock.set(QDateTime(day, QTime(10, 11, 17)));
    Clock face;
    face.resize(size);
    face.setTimeDisplayFont(dejaVu(176));
    face.setDateDisplay(false);
    const QColor ground(20, 30, 40);
    // Going back to 1 checks the change in both directions on the same face.
    for (const qreal ratio : {1.0, 2.0, 1.0}) {
        // The image has size * ratio pixels, 2724 by 738 at ratio 2, but painting stays in the
        // widget's units because the ratio is set on it.
        QImage shown(size * ratio, QImage::Format_ARGB32);
        shown.setDevicePixelRatio(ratio);
        shown.fill(ground);
        face.render(&shown, QPoint(), QRegion(), QWidget::RenderFlags());
        QImage want(size * ratio, QImage::Format_ARGB32);
        want.setDevicePixelRatio(ratio);
        want.fill(ground);
        QPainter painter(&want);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::black);
        painter.setFont(dejaVu(176));
        painter.drawText(QRect(0, 0, size.width(), size.height() / 2), Qt::AlignCenter, "10:11:17");
        painter.end();
        COMPARE_DRAWING(shown, want);
    }
}

void tst_ZELDigitalClock::secondsRepaintOnlyWhatChanged_data()
{
    QTest::addColumn<int>("pixels");
    QTest::addColumn<QSize>("size");
    // The path the face is expected to take, checked below, so that a row can't pass by testing
    // another one.
    QTest::addColumn<bool>("strips");
    QTest::newRow("glyphs from the painter's cache") << 40 << QSize(410, 111) << false;
    QTest::newRow("glyphs filled as paths") << 100 << QSize(410, 111) << false;
    // As on a full HD screen: the time is copied from strips.
    QTest::newRow("strips") << 88 << QSize(681, 184) << true;
}

// Each second repaints the characters from the first that changed to the end
// of the line, over whatever lies beneath: what the screen holds afterwards
// must be what a whole paint of the same moment gives, and a change of the
// last digit must leave the rest of the line alone.
void tst_ZELDigitalClock::secondsRepaintOnlyWhatChanged()
{
    QFETCH(int, pixels);
    QFETCH(QSize, size);
    QFETCH(bool, strips);
    QWidget screen;
    screen.resize(size + QSize(20, 20));
    screen.setAutoFillBackground(true);
    QPalette ground;
    // A gradient, so that ground restored from the wrong place or left unpainted differs from a
    // whole paint.
    ground.setBrush(QPalette::Window, QLinearGradient(0, 0, screen.width(), screen.height()));
    screen.setPalette(ground);
    clock.set(QDateTime(day, QTime(9, 59, 57)));
    Clock face;
    face.setParent(&screen);
    face.setGeometry(QRect(QPoint(10, 10), size));
    face.setTimeDisplayFont(dejaVu(pixels));
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    QImage *shown = dynamic_cast<QImage *>(screen.backingStore()->paintDevice());
    QVERIFY(shown);
    // Measures the whole time text; a repaint of one digit out of eight characters must stay under
    // a third of this width.
    const QRect line = QFontMetrics(dejaVu(pixels)).boundingRect("09:59:57");

    // Adds up the regions of the face's paint events and returns false, so that each event still
    // reaches the face.
    struct Painted : QObject
    {
        QRegion region;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                region += static_cast<QPaintEvent *>(event)->region();
            return false;
        }
    } painted;
    // Installed once the window is exposed, so the first full paint isn't counted.
    face.installEventFilter(&painted);
    QCOMPARE(face.drawsTimeFromStrips(), strips);

    // Each moment, and whether only the last digit changed.
    const std::pair<QDateTime, bool> moments[] = {
        {QDateTime(day, QTime(9, 59, 58)), true},
        {QDateTime(day, QTime(9, 59, 59)), true},
        {QDateTime(day, QTime(10, 0, 0)), false},
        // The time set back, and the next day.
        {QDateTime(day, QTime(8, 30, 0)), false},
        {QDateTime(day.addDays(1), QTime(0, 0, 1)), false},
    };
    for (const auto &[moment, lastDigit] : moments) {
        // Cleared before the tick, because the grab() that ended the previous turn painted the
        // whole face through the same filter. Left in place, that region would end the wait below
        // at once and fail the width check.
        painted.region = QRegion();
        clock.set(moment);
        face.checkTime();
        // Runs the event loop until the repaint has arrived; before that the backing store still
        // holds the previous moment.
        QTRY_VERIFY(!painted.region.isEmpty());
        if (lastDigit)
            QVERIFY2(painted.region.boundingRect().width() < line.width() / 3,
                     qPrintable(moment.toString()));
        // Has to come after the width check, as it adds the whole face to the region.
        const QImage whole = screen.grab(face.geometry()).toImage();
        COMPARE_DRAWING(shown->copy(face.geometry()).convertToFormat(whole.format()), whole);
    }
}

QTEST_MAIN(tst_ZELDigitalClock)
#include "tst_zeldigitalclock.moc"
