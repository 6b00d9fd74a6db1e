// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include <QBackingStore>
#include <QPainter>
#include <QtMath>

#include "widgettest.h"
#include "zelanalogclock.h"

// Draws an analogue clock widget into images and probes single pixels at polar positions on the
// dial. Tests of one element start from a bare face, switch that element on and compare the
// colours found with those a data row expects. Other tests hand moments straight to the face and
// check the values and signals of its end time. The repaint tests need an exposed window, since
// they count what a tick schedules and compare partial repaints with a whole paint.
Q_DECLARE_METATYPE(QList<int>)

namespace {

const QColor red(255, 0, 0);
const QColor blue(0, 0, 255);
// Neither the end-time test nor the count-down test sets a colour, so red and magenta there stand
// for the face's defaults.
const QColor magenta(255, 0, 255);

// A clock that shows nothing until a test switches elements on.
struct BareClock : ZELAnalogClock
{
    // 400 by 400 gives a dial of radius 100 at two pixels a unit, centred at (200, 200): the
    // defaults of at() below.
    BareClock(int w = 400, int h = 400)
    {
        resize(w, h);
        setSecondDots(false);
        setHands(false);
    }

    // Two ticks, so that second, minute and hour all move to the new time.
    void showTime(const QTime &time, FakeClock &clock)
    {
        // Carries a date, so that a second before 00:00:00 is 23:59:59 of the day before.
        const QDateTime at(QDate(2026, 12, 18), time);
        clock.set(at.addSecs(-1));
        checkTime();
        clock.set(at);
        checkTime();
    }
};

// The pixel at `radius` dial units from the centre, `degrees` clockwise
// from 12 o'clock, for a dial of `scale` pixels per unit centred at `centre`.
QColor at(const QImage &image, double radius, double degrees, double scale = 2.0,
          QPointF centre = QPointF(200, 200))
{
    // Image rows grow downwards, hence the minus before the cosine. Radius 91 at 90 degrees gives
    // (200 + 91 * 2, 200), the pixel (382, 200).
    const double a = qDegreesToRadians(degrees);
    const QPointF p = centre + QPointF(radius * std::sin(a), -radius * std::cos(a)) * scale;
    return image.pixelColor(p.toPoint());
}

// Antialiased edges blend with the white ground; the middle of a stroke is
// close to its colour.
bool near(const QColor &seen, const QColor &want)
{
    // Each channel must differ by less than 60, so red, blue, magenta and white, which lie 255
    // apart in at least one channel, can't be taken for each other.
    return qAbs(seen.red() - want.red()) < 60 && qAbs(seen.green() - want.green()) < 60 &&
           qAbs(seen.blue() - want.blue()) < 60;
}

} // namespace

class tst_ZELAnalogClock : public QObject
{
    Q_OBJECT

private slots:
    void endTimeReached_data();
    void endTimeReached();
    void secondDots_data();
    void secondDots();
    void dialFitsTheShorterSide();
    void endTime_data();
    void endTime();
    void countDownArc_data();
    void countDownArc();
    void tickLines_data();
    void tickLines();
    void hands();
    void hourFollowsFromTheFirstTick_data();
    void hourFollowsFromTheFirstTick();
    void nextEnd_data();
    void nextEnd();
    void endTimeChangedBeyondTheSeconds();
    void defaultsDrawDotsAndHandsOnly();
    void repaintRules();
    void repaintOncePerSecond();
    void secondsRepaintOnlyWhatChanged_data();
    void secondsRepaintOnlyWhatChanged();

private:
    // Keeps its moment from one test to the next, so a test that depends on the time sets it
    // first.
    FakeClock clock;
};

// first and last are the ends of the lit run, both included. Normally the run grows from dot 0 to
// the current second; counting down it shrinks from the front, so second 30 leaves 30 to 59 and
// second 0 shows the full ring.
void tst_ZELAnalogClock::secondDots_data()
{
    QTest::addColumn<bool>("countDown");
    QTest::addColumn<int>("second");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");

    QTest::newRow("second 0") << false << 0 << 0 << 0;
    QTest::newRow("second 30") << false << 30 << 0 << 30;
    QTest::newRow("second 59") << false << 59 << 0 << 59;
    QTest::newRow("count-down, second 0") << true << 0 << 0 << 59;
    QTest::newRow("count-down, second 30") << true << 30 << 30 << 59;
    QTest::newRow("count-down, second 59") << true << 59 << 59 << 59;
}

void tst_ZELAnalogClock::secondDots()
{
    QFETCH(bool, countDown);
    QFETCH(int, second);
    QFETCH(int, first);
    QFETCH(int, last);

    BareClock face;
    face.setSecondDots(true);
    face.setSecondDotsCountDown(countDown);
    face.setDotSize(6);
    face.setDotColor(blue);
    face.showTime(QTime(12, 7, second), clock);

    // A dot of size 6 lies between radius 88 and 94.
    const QImage image = renderOn(face, Qt::white);
    // Probes unlit places as well as lit ones, so a dot too many fails like a missing one. Dots
    // stand 6 degrees apart, which puts i * 6 + 3 halfway to the next.
    for (int i = 0; i < 60; ++i) {
        const bool shown = i >= first && i <= last;
        QVERIFY2(near(at(image, 91, i * 6), shown ? blue : QColor(Qt::white)),
                 qPrintable(QString("dot %1").arg(i)));
        // Nothing between two dots.
        QVERIFY(near(at(image, 91, i * 6 + 3), Qt::white));
    }
}

// In 300 by 200 the height decides: one pixel a unit, centre (150, 100), dial from x = 50 to 250.
// Second 59 lights the whole ring, so the dots at 12, 3, 6 and 9 o'clock can be probed.
void tst_ZELAnalogClock::dialFitsTheShorterSide()
{
    BareClock face(300, 200);
    face.setSecondDots(true);
    face.setDotSize(6);
    face.setDotColor(blue);
    face.showTime(QTime(12, 7, 59), clock);

    const QImage image = renderOn(face, Qt::white);
    const QPointF centre(150, 100);
    for (int i = 0; i < 60; i += 15)
        QVERIFY(near(at(image, 91, i * 6, 1.0, centre), blue));
    // Columns 48 and 252 lie two pixels outside the dial on either side and must stay white over
    // the full height.
    for (int y = 0; y < 200; ++y) {
        QCOMPARE(image.pixelColor(48, y), QColor(Qt::white));
        QCOMPARE(image.pixelColor(252, y), QColor(Qt::white));
    }
}

// arc is in degrees, 6 for each second left, and starts 15 seconds before the end: 10 s give 60,
// 15 s give 90, and hours before there is none. The marker still shows in the end second and is
// gone one second later. For a daily end at midnight it appears only with the arc, while end hour
// 24 means every hour and keeps it on.
void tst_ZELAnalogClock::endTime_data()
{
    QTest::addColumn<int>("endHour");
    QTest::addColumn<int>("endMinute");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<bool>("marker");
    QTest::addColumn<int>("arc");

    QTest::newRow("10 s before") << 14 << 30 << QTime(14, 29, 50) << true << 60;
    QTest::newRow("at the end time") << 14 << 30 << QTime(14, 30, 0) << true << 0;
    QTest::newRow("1 s after") << 14 << 30 << QTime(14, 30, 1) << false << 0;
    QTest::newRow("hours before") << 14 << 30 << QTime(10, 0, 0) << true << 0;
    QTest::newRow("midnight, 16 s before") << 0 << 0 << QTime(23, 59, 44) << false << 0;
    QTest::newRow("midnight, 15 s before") << 0 << 0 << QTime(23, 59, 45) << true << 90;
    QTest::newRow("midnight") << 0 << 0 << QTime(0, 0, 0) << true << 0;
    QTest::newRow("midnight, 1 s after") << 0 << 0 << QTime(0, 0, 1) << false << 0;
    QTest::newRow("hourly, 15 s before") << 24 << 0 << QTime(13, 59, 45) << true << 90;
    QTest::newRow("hourly, 1 s before") << 24 << 0 << QTime(13, 59, 59) << true << 6;
    QTest::newRow("hourly, on the hour") << 24 << 0 << QTime(14, 0, 0) << true << 0;
    QTest::newRow("hourly, half past") << 24 << 0 << QTime(14, 30, 0) << true << 0;
}

void tst_ZELAnalogClock::endTime()
{
    QFETCH(int, endHour);
    QFETCH(int, endMinute);
    QFETCH(QTime, time);
    QFETCH(bool, marker);
    QFETCH(int, arc);

    BareClock face;
    face.setEndTime(true);
    face.setEndTimeWidth(4);
    face.setEndTimeHour(endHour);
    face.setEndTimeMinute(endMinute);
    face.showTime(time, clock);

    const QImage image = renderOn(face, Qt::white);
    // The end second is left at its default, which the rows take to be 0.
    const double angle = endMinute * 6.0;
    // The marker's pen with its caps spans radius 90 to 100, the arc's 96 to 100.
    QCOMPARE(near(at(image, 95, angle), red), marker);
    QVERIFY(near(at(image, 87, angle), Qt::white));
    // The arc runs anticlockwise from the marker, so its probes lie at angle - a. For arc 6 that
    // is the single probe at 3 degrees; for 60 they go from 3 to 57.
    if (arc > 0) {
        for (int a = 3; a < arc; a += 3)
            QVERIFY2(near(at(image, 98, angle - a), red), qPrintable(QString::number(a)));
    }
    // At radius 98, 3 degrees are about 5 units sideways, clear of a marker 4 units wide. With arc
    // 0 these two probes flank the marker itself.
    QVERIFY(near(at(image, 98, angle - arc - 3), Qt::white));
    QVERIFY(near(at(image, 98, angle + 3), Qt::white));
}

// A minute is 6 degrees and the arc ends at 12 o'clock: 15 minutes cover -90 to 0, half a minute
// -3 to 0.
void tst_ZELAnalogClock::countDownArc_data()
{
    QTest::addColumn<float>("minutes");
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");

    QTest::newRow("last quarter") << 15.0f << -90.0 << 0.0;
    QTest::newRow("negative runs clockwise") << -15.0f << 0.0 << 90.0;
    QTest::newRow("half a minute") << 0.5f << -3.0 << 0.0;
}

void tst_ZELAnalogClock::countDownArc()
{
    QFETCH(float, minutes);
    QFETCH(double, from);
    QFETCH(double, to);

    BareClock face;
    face.setCountDownTime(minutes);
    face.setCountDownWidth(4);

    // Radius 96 - 8 - 1 = 87.
    const QImage image = renderOn(face, Qt::white);
    // Angles near either end are skipped, as edge pixels are blended there. With -3 to 0 only -1.5
    // counts as inside, while -4.5, -3, 0 and 1.5 are left unchecked.
    for (double a = -180; a < 180; a += 1.5) {
        const bool inside = a > from + 0.75 && a < to - 0.75;
        const bool outside = a < from - 1.5 || a > to + 1.5;
        if (inside)
            QVERIFY2(near(at(image, 87, a), magenta), qPrintable(QString::number(a)));
        else if (outside)
            QVERIFY2(near(at(image, 87, a), Qt::white), qPrintable(QString::number(a)));
    }
    // Five units further in, at the middle of the arc's angles, the ground shows: it is a stroke
    // and not a filled sector.
    QVERIFY(near(at(image, 82, (from + to) / 2), Qt::white));
}

void tst_ZELAnalogClock::tickLines_data()
{
    QTest::addColumn<bool>("hourLines");
    QTest::addColumn<bool>("minuteLines");

    QTest::newRow("minute lines only") << false << true;
    QTest::newRow("hour lines only") << true << false;
    QTest::newRow("both") << true << true;
}

// Each fifth position belongs to the hour lines alone. With those off it stays white, even when
// minute lines are on.
void tst_ZELAnalogClock::tickLines()
{
    QFETCH(bool, hourLines);
    QFETCH(bool, minuteLines);

    BareClock face;
    face.setHourLines(hourLines);
    face.setHourLinesColor(red);
    face.setHourLinesWidth(4);
    face.setMinuteLines(minuteLines);
    face.setMinuteLinesColor(blue);
    face.setMinuteLinesWidth(2);

    // With their caps, hour lines run from radius 84 to 96, minute lines from
    // 90 to 96.
    const QImage image = renderOn(face, Qt::white);
    // Radius 93 lies within both kinds of line, 98 beyond their outer end and 82 short of the
    // inner one.
    for (int i = 0; i < 60; ++i) {
        const bool hour = i % 5 == 0;
        const QColor want =
            hour ? (hourLines ? red : QColor(Qt::white)) : (minuteLines ? blue : QColor(Qt::white));
        QVERIFY2(near(at(image, 93, i * 6), want), qPrintable(QString::number(i)));
        QVERIFY(near(at(image, 98, i * 6), Qt::white));
        QVERIFY(near(at(image, 82, i * 6), Qt::white));
    }
}

void tst_ZELAnalogClock::hands()
{
    BareClock face;
    face.setHands(true);
    face.setHourHandColor(red);
    face.setMinuteHandColor(blue);
    face.showTime(QTime(3, 0, 0), clock);

    // The hour pointer lies between radius 76 and 88, the minute pointer
    // between 88 and 96.
    QImage image = renderOn(face, Qt::white);
    QVERIFY(near(at(image, 80, 90), red));
    QVERIFY(near(at(image, 80, 0), Qt::white));
    QVERIFY(near(at(image, 90, 0), blue));
    QVERIFY(near(at(image, 90, 90), Qt::white));
    // Only the tip reaches the outer radius: a triangle, not a bar.
    QVERIFY(near(at(image, 80, 90 + 2), red));
    // The same 2 degrees off the axis is inside the pointer at radius 80 but outside it at 86,
    // where it has narrowed.
    QVERIFY(near(at(image, 86, 90 + 2), Qt::white));

    // Both pointers move between their marks: the hour pointer stands at 9 * 30 + 30 * 0.5 = 285
    // degrees, the minute pointer at 30.5 * 6 = 183. The last probe makes sure that nothing is
    // left at the old place.
    face.showTime(QTime(9, 30, 30), clock);
    image = renderOn(face, Qt::white);
    QVERIFY(near(at(image, 80, 285), red));
    QVERIFY(near(at(image, 90, 183), blue));
    QVERIFY(near(at(image, 90, 0), Qt::white));
}

void tst_ZELAnalogClock::hourFollowsFromTheFirstTick_data()
{
    QTest::addColumn<QTime>("time");
    QTest::addColumn<double>("degrees");
    // Started at minute 0 of any hour but midnight, the hour pointer must
    // not stand at 12 until the minute first changes.
    QTest::newRow("minute 0") << QTime(10, 0, 5) << 300.0;
    // Nor, started in second 0, until the second first changes.
    QTest::newRow("second 0") << QTime(10, 20, 0) << 310.0;
}

void tst_ZELAnalogClock::hourFollowsFromTheFirstTick()
{
    QFETCH(QTime, time);
    QFETCH(double, degrees);
    // Set before the face is built, and no tick follows from the test, so the pointer must be
    // right from the start: 10:20 is 300 + 20 * 0.5 = 310 degrees.
    clock.set(QDateTime(QDate(2026, 12, 18), time));
    BareClock face;
    face.setHands(true);
    face.setHourHandColor(red);

    const QImage image = renderOn(face, Qt::white);
    QVERIFY(near(at(image, 80, degrees), red));
    QVERIFY(near(at(image, 80, 0), Qt::white));
}

// left is in seconds, with -1 and an invalid time when there is no end to come. The limit of
// withinHour is strict: 3600 is outside, 3599 inside. A daily end that has passed isn't moved to
// the next day, while an hourly one is: 15:39 to 16:30 gives 3060.
void tst_ZELAnalogClock::nextEnd_data()
{
    QTest::addColumn<bool>("marked");
    QTest::addColumn<QTime>("end");
    QTest::addColumn<bool>("hourly");
    QTest::addColumn<QTime>("now");
    QTest::addColumn<int>("left");
    QTest::addColumn<QTime>("next");
    QTest::addColumn<bool>("withinHour");

    const QTime none;
    QTest::newRow("daily, two hours ahead")
        << true << QTime(17, 41) << false << QTime(15, 39) << 7320 << QTime(17, 41) << false;
    QTest::newRow("daily, exactly an hour ahead")
        << true << QTime(16, 39) << false << QTime(15, 39) << 3600 << QTime(16, 39) << false;
    QTest::newRow("daily, a second within the hour")
        << true << QTime(16, 38, 59) << false << QTime(15, 39) << 3599 << QTime(16, 38, 59) << true;
    QTest::newRow("daily, in its second")
        << true << QTime(15, 39) << false << QTime(15, 39) << 0 << QTime(15, 39) << true;
    QTest::newRow("daily, passed")
        << true << QTime(15, 39) << false << QTime(15, 39, 1) << -1 << none << false;
    QTest::newRow("daily, across midnight")
        << true << QTime(0, 0, 10) << false << QTime(23, 59, 58) << 12 << QTime(0, 0, 10) << true;
    QTest::newRow("hourly, later this hour")
        << true << QTime(0, 30) << true << QTime(15, 10) << 1200 << QTime(15, 30) << true;
    QTest::newRow("hourly, passed this hour")
        << true << QTime(0, 30) << true << QTime(15, 39) << 3060 << QTime(16, 30) << true;
    QTest::newRow("hourly, across the hour")
        << true << QTime(0, 0) << true << QTime(15, 59, 50) << 10 << QTime(16, 0) << true;
    QTest::newRow("marker off") << false << QTime(17, 41) << false << QTime(15, 39) << -1 << none
                                << false;
}

// What the marker stands for, as the clock face's text and names say it.
void tst_ZELAnalogClock::nextEnd()
{
    QFETCH(bool, marked);
    QFETCH(QTime, end);
    QFETCH(bool, hourly);
    QFETCH(QTime, now);
    QFETCH(int, left);
    QFETCH(QTime, next);
    QFETCH(bool, withinHour);

    // A plain face, because BareClock::showTime hides the base function of that name that takes a
    // QDateTime. For hourly rows the hour of end is ignored and 24 is set in its place.
    ZELAnalogClock face;
    face.setEndTimeHour(hourly ? 24 : end.hour());
    face.setEndTimeMinute(end.minute());
    face.setEndTimeSecond(end.second());
    face.setEndTime(marked);
    face.showTime(QDateTime(QDate(2026, 12, 19), now));
    QCOMPARE(face.endSecondsLeft(), qint64(left));
    QCOMPARE(face.nextEndTime(), next);
    QCOMPARE(face.endWithinHour(), withinHour);
}

// Told when the end is set, comes within the hour, passes or moves on to
// the next hour; never as the seconds run down.
void tst_ZELAnalogClock::endTimeChangedBeyondTheSeconds()
{
    ZELAnalogClock face;
    QSignalSpy changed(&face, &ZELAnalogClock::endTimeChanged);
    const auto show = [&face](const char *time) {
        face.showTime(QDateTime(QDate(2026, 12, 19), QTime::fromString(time, "hh:mm:ss")));
    };
    show("15:38:58");
    // While the marker is off, changing the end sends no signal; switching it on sends the first.
    face.setEndTimeHour(16);
    face.setEndTimeMinute(39);
    QCOMPARE(changed.count(), 0);
    face.setEndTime(true);
    QCOMPARE(changed.count(), 1);
    show("15:38:59");
    show("15:39:00");
    QCOMPARE(changed.count(), 1);
    // 15:39:00 is exactly 3600 seconds before 16:39 and changes nothing. One second later 3599 are
    // left, the end is within the hour and the second signal comes.
    show("15:39:01");
    QCOMPARE(changed.count(), 2);
    QVERIFY(face.endWithinHour());
    for (const char *t : {"15:39:02", "16:00:00", "16:39:00"})
        show(t);
    QCOMPARE(changed.count(), 2);
    show("16:39:01");
    QCOMPARE(changed.count(), 3);
    QVERIFY(!face.nextEndTime().isValid());

    // At 16:39:01 the daily end has passed. Hour 24 makes it hourly at once, so the next end is
    // 17:39 without a tick, and it moves on to 18:39 only after its own second is over.
    face.setEndTimeHour(24);
    QCOMPARE(changed.count(), 4);
    QCOMPARE(face.nextEndTime(), QTime(17, 39));
    show("17:39:00");
    QCOMPARE(changed.count(), 4);
    show("17:39:01");
    QCOMPARE(changed.count(), 5);
    QCOMPARE(face.nextEndTime(), QTime(18, 39));
}

void tst_ZELAnalogClock::defaultsDrawDotsAndHandsOnly()
{
    ZELAnalogClock face;
    face.resize(400, 400);
    // At second 59 the whole ring of dots is drawn and at 3 o'clock the hour pointer stands at 90
    // degrees, where it is probed below.
    clock.set(QDateTime(QDate(2026, 12, 18), QTime(3, 0, 59)));
    face.checkTime();

    const QImage image = renderOn(face, Qt::white);
    int dark = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c != Qt::white) {
                ++dark;
                // Nothing coloured: no end time (red), no count-down (magenta).
                QVERIFY(qAbs(c.red() - c.blue()) < 8 && qAbs(c.green() - c.blue()) < 8);
            }
        }
    }
    QVERIFY(dark > 0);
    QVERIFY(near(at(image, 80, 90), Qt::black));
    // No tick lines by default.
    QVERIFY(near(at(image, 93, 30), Qt::white));
}

// Every property's setter: the held value schedules nothing, a new one a
// single repaint.
void tst_ZELAnalogClock::repaintRules()
{
    ZELAnalogClock face;
    // A hidden widget's update() schedules no paint, so the rules can be tested only on an exposed
    // window.
    face.show();
    QVERIFY(QTest::qWaitForWindowExposed(&face));
    QCOMPARE(propertyRepaintFault(face), QString());
}

void tst_ZELAnalogClock::repaintOncePerSecond()
{
    clock.set(QDateTime(QDate(2026, 12, 18), QTime(10, 0, 0)));
    ZELAnalogClock face;
    face.show();
    QVERIFY(QTest::qWaitForWindowExposed(&face));
    EventCounter counter(&face);
    counter.take();

    // Second 0 is what a new clock already shows.
    face.checkTime();
    QCOMPARE(counter.take(), 0);
    clock.set(QDateTime(QDate(2026, 12, 18), QTime(10, 0, 1)));
    // Two ticks within the same second must cause one repaint between them.
    face.checkTime();
    face.checkTime();
    QCOMPARE(counter.take(), 1);

    // The clock's own timer reads the clock too.
    clock.set(QDateTime(QDate(2026, 12, 18), QTime(10, 0, 2)));
    // No checkTime() here: QTRY_COMPARE runs the event loop, and the face's timer has to notice
    // the new second.
    QTRY_COMPARE(counter.seen(), 1);
}

void tst_ZELAnalogClock::secondsRepaintOnlyWhatChanged_data()
{
    QTest::addColumn<bool>("countDown");
    // Dots stand 6 degrees apart, about 10.5 units even at radius 100, so dots of size 12 overlap
    // while those of size 4 stay apart.
    QTest::addColumn<int>("dotSize");
    QTest::addColumn<bool>("backdrop");

    QTest::newRow("dots fill") << false << 4 << false;
    QTest::newRow("dots empty") << true << 4 << false;
    // Dots this large share pixels: the ring is drawn dot by dot.
    QTest::newRow("dots touch") << false << 12 << false;
    // Opaque over a picture of what lies beneath it, the tick lines drawn
    // onto that picture once.
    QTest::newRow("backdrop") << false << 4 << true;
    QTest::newRow("backdrop, dots touch") << false << 12 << true;
}

// Each second repaints only the pointers and the dot that changed, over the
// cached tick lines and ring: what the screen holds afterwards must be what
// a whole paint of the same moment gives, at every second of a minute's turn.
void tst_ZELAnalogClock::secondsRepaintOnlyWhatChanged()
{
    QFETCH(bool, countDown);
    QFETCH(int, dotSize);
    QFETCH(bool, backdrop);

    QWidget screen;
    screen.resize(420, 420);
    screen.setAutoFillBackground(true);
    screen.setPalette(QPalette(QColor(40, 60, 80)));
    BareClock face;
    face.setParent(&screen);
    face.setGeometry(10, 10, 400, 400);
    face.setHourLines(true);
    face.setMinuteLines(true);
    face.setSecondDots(true);
    face.setSecondDotsCountDown(countDown);
    face.setDotSize(dotSize);
    face.setDotColor(Qt::white);
    face.setHands(true);
    // Half transparent, so a pointer painted twice over the same ground would come out too strong
    // and differ from a whole paint.
    face.setHourHandColor(QColor(255, 0, 0, 128));
    face.setMinuteHandColor(QColor(0, 0, 255, 128));
    face.setMinuteHandBorder(8);
    face.setMinuteHandLength(28);
    face.showTime(QTime(10, 14, 57), clock);
    if (backdrop) {
        QPixmap beneath(face.size());
        QPainter painter(&beneath);
        QLinearGradient ramp(0, 0, 400, 400);
        ramp.setColorAt(0, QColor(90, 20, 20));
        ramp.setColorAt(1, QColor(20, 90, 60));
        painter.fillRect(beneath.rect(), ramp);
        // Painting has to end before the pixmap is handed on.
        painter.end();
        face.setBackdrop(beneath);
        QVERIFY(face.testAttribute(Qt::WA_OpaquePaintEvent));
    }
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    // Points into the window's own backing store, which holds what the partial repaints have left.
    // On a platform whose store isn't a QImage the cast gives null and the test stops at the next
    // line.
    QImage *shown = dynamic_cast<QImage *>(screen.backingStore()->paintDevice());
    QVERIFY(shown);

    EventCounter counter(&face);
    for (const QTime &time : {QTime(10, 14, 58), QTime(10, 14, 59), QTime(10, 15, 0),
                              QTime(10, 15, 1), QTime(10, 15, 2),
                              // A jump of the clock, as when the system time is set;
                              // one of a minute and a second looks like the next
                              // second to the dots, but the hour hand has moved.
                              QTime(10, 15, 30), QTime(10, 15, 12), QTime(10, 16, 13)}) {
        // Drops what was counted up to here, so that the check below sees this tick alone.
        counter.take();
        clock.set(QDateTime(QDate(2026, 12, 18), time));
        face.checkTime();
        QCOMPARE(counter.take(), 1);
        // grab() paints the whole face anew into a separate picture and leaves the backing store
        // as it was. The copy is converted first because images of different formats never compare
        // equal.
        const QImage whole = screen.grab(face.geometry()).toImage();
        QCOMPARE(shown->copy(face.geometry()).convertToFormat(whole.format()), whole);
    }
}

void tst_ZELAnalogClock::endTimeReached_data()
{
    QTest::addColumn<int>("endHour");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QStringList>("times");
    QTest::addColumn<int>("reached");

    // The daily row gets one signal, at 14:30:00, and none at 15:30:00. The hourly row starts in
    // an end second, and that counts, so 14:30 and 15:30 make two.
    QTest::newRow("daily, once at its second")
        << 14 << true << QStringList{"14:29:58", "14:29:59", "14:30:00", "14:30:01", "15:30:00"}
        << 1;
    QTest::newRow("hourly, each hour")
        << 24 << true << QStringList{"14:30:00", "14:30:01", "15:30:00"} << 2;
    QTest::newRow("no marker, no news") << 14 << false << QStringList{"14:30:00"} << 0;
}

// The moment a screen reader announces.
void tst_ZELAnalogClock::endTimeReached()
{
    QFETCH(int, endHour);
    QFETCH(bool, shown);
    QFETCH(QStringList, times);
    QFETCH(int, reached);

    // Hides the fake clock member of the same name; the moments go straight to showTime().
    ZELAnalogClock clock;
    clock.setEndTimeHour(endHour);
    clock.setEndTimeMinute(30);
    clock.setEndTimeSecond(0);
    clock.setEndTime(shown);
    QSignalSpy spy(&clock, &ZELAnalogClock::endTimeReached);
    for (const QString &t : times)
        clock.showTime(QDateTime(QDate(2026, 12, 19), QTime::fromString(t, "hh:mm:ss")));
    QCOMPARE(spy.count(), reached);
}

QTEST_MAIN(tst_ZELAnalogClock)
#include "tst_zelanalogclock.moc"
