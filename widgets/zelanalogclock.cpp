// SPDX-License-Identifier: GPL-3.0-or-later
#include "zelanalogclock.h"

#include "zelaccessible.h"
#include "zelclocksource.h"
#include "zelsecondticker.h"

#include <QPainter>
#include <QResizeEvent>

#include <cmath>
#include <iterator>

ZELAnalogClock::ZELAnalogClock(QWidget *parent)
    : QWidget(parent), HourLines(false), HourLinesLength(8), HourLinesWidth(2),
      HourLinesColor(QColor(0, 0, 0, 255)), MinuteLines(false), MinuteLinesLength(4),
      MinuteLinesWidth(1), MinuteLinesColor(QColor(61, 61, 61, 191)), SecondDots(true),
      SecondDotsCountDown(false), DotSize(1), DotColor(QColor(0, 0, 0, 255)), Hands(true),
      HourHandColor(QColor(0, 0, 0, 255)), HourHandBorder(12), HourHandLength(12),
      HourHandWidth(12), MinuteHandColor(QColor(61, 61, 61, 191)), MinuteHandBorder(4),
      MinuteHandLength(8), MinuteHandWidth(8), hour(0), minute(0), second(0), EndTime(false),
      EndTimeLength(8), EndTimeWidth(2), EndTimeHour(0), EndTimeMinute(0), EndTimeSecond(0),
      EndTimeColor(QColor(255, 0, 0, 255)), CountDownTime(0), CountDownWidth(2),
      CountDownSpacing(1), CountDownColor(QColor(255, 0, 255, 255))
{
    setWindowTitle(tr("Analog Clock"));
    resize(200, 200);
    // Shown when each second begins, by the ticker all clocks share.
    connect(ZELSecondTicker::instance(), &ZELSecondTicker::secondChanged, this,
            &ZELAnalogClock::showTime);
    checkTime();
}

ZELAnalogClock::~ZELAnalogClock() = default;

void ZELAnalogClock::setHourLines(bool value)
{
    if (value != HourLines) {
        HourLines = value;
        faceChanged();
    }
}

void ZELAnalogClock::setHourLinesLength(int value)
{
    if (value != HourLinesLength) {
        HourLinesLength = value;
        faceChanged();
    }
}

void ZELAnalogClock::setHourLinesWidth(int value)
{
    if (value != HourLinesWidth) {
        HourLinesWidth = value;
        faceChanged();
    }
}

void ZELAnalogClock::setHourLinesColor(QColor value)
{
    if (value != HourLinesColor) {
        HourLinesColor = value;
        faceChanged();
    }
}

void ZELAnalogClock::setMinuteLines(bool value)
{
    if (value != MinuteLines) {
        MinuteLines = value;
        faceChanged();
    }
}

void ZELAnalogClock::setMinuteLinesLength(int value)
{
    if (value != MinuteLinesLength) {
        MinuteLinesLength = value;
        faceChanged();
    }
}

void ZELAnalogClock::setMinuteLinesWidth(int value)
{
    if (value != MinuteLinesWidth) {
        MinuteLinesWidth = value;
        faceChanged();
    }
}

void ZELAnalogClock::setMinuteLinesColor(QColor value)
{
    if (value != MinuteLinesColor) {
        MinuteLinesColor = value;
        faceChanged();
    }
}

void ZELAnalogClock::setSecondDots(bool value)
{
    if (value != SecondDots) {
        SecondDots = value;
        faceChanged();
    }
}

void ZELAnalogClock::setSecondDotsCountDown(bool value)
{
    if (value != SecondDotsCountDown) {
        SecondDotsCountDown = value;
        faceChanged();
    }
}

void ZELAnalogClock::setDotSize(int value)
{
    if (value != DotSize) {
        DotSize = value;
        faceChanged();
    }
}

void ZELAnalogClock::setDotColor(QColor value)
{
    if (value != DotColor) {
        DotColor = value;
        faceChanged();
    }
}

void ZELAnalogClock::setHands(bool value)
{
    if (value != Hands) {
        Hands = value;
        faceChanged();
    }
}

void ZELAnalogClock::setHourHandColor(QColor value)
{
    if (value != HourHandColor) {
        HourHandColor = value;
        faceChanged();
    }
}

void ZELAnalogClock::setHourHandBorder(int value)
{
    if (value != HourHandBorder) {
        HourHandBorder = value;
        faceChanged();
    }
}

void ZELAnalogClock::setHourHandLength(int value)
{
    if (value != HourHandLength) {
        HourHandLength = value;
        faceChanged();
    }
}

void ZELAnalogClock::setHourHandWidth(int value)
{
    if (value != HourHandWidth) {
        HourHandWidth = value;
        faceChanged();
    }
}

void ZELAnalogClock::setMinuteHandColor(QColor value)
{
    if (value != MinuteHandColor) {
        MinuteHandColor = value;
        faceChanged();
    }
}

void ZELAnalogClock::setMinuteHandBorder(int value)
{
    if (value != MinuteHandBorder) {
        MinuteHandBorder = value;
        faceChanged();
    }
}

void ZELAnalogClock::setMinuteHandLength(int value)
{
    if (value != MinuteHandLength) {
        MinuteHandLength = value;
        faceChanged();
    }
}

void ZELAnalogClock::setMinuteHandWidth(int value)
{
    if (value != MinuteHandWidth) {
        MinuteHandWidth = value;
        faceChanged();
    }
}

void ZELAnalogClock::setEndTime(bool value)
{
    if (value != EndTime) {
        EndTime = value;
        endTimeSet();
    }
}

void ZELAnalogClock::setEndTimeLength(int value)
{
    if (value != EndTimeLength) {
        EndTimeLength = value;
        faceChanged();
    }
}

void ZELAnalogClock::setEndTimeWidth(int value)
{
    if (value != EndTimeWidth) {
        EndTimeWidth = value;
        faceChanged();
    }
}

void ZELAnalogClock::setEndTimeHour(int value)
{
    if (value != EndTimeHour) {
        EndTimeHour = value;
        endTimeSet();
    }
}

void ZELAnalogClock::setEndTimeMinute(int value)
{
    if (value != EndTimeMinute) {
        EndTimeMinute = value;
        endTimeSet();
    }
}

void ZELAnalogClock::setEndTimeSecond(int value)
{
    if (value != EndTimeSecond) {
        EndTimeSecond = value;
        endTimeSet();
    }
}

void ZELAnalogClock::setEndTimeColor(QColor value)
{
    if (value != EndTimeColor) {
        EndTimeColor = value;
        faceChanged();
    }
}

void ZELAnalogClock::setCountDownTime(float value)
{
    if (value != CountDownTime) {
        CountDownTime = value;
        faceChanged();
    }
}

void ZELAnalogClock::setCountDownWidth(int value)
{
    if (value != CountDownWidth) {
        CountDownWidth = value;
        faceChanged();
    }
}

void ZELAnalogClock::setCountDownSpacing(int value)
{
    if (value != CountDownSpacing) {
        CountDownSpacing = value;
        faceChanged();
    }
}

void ZELAnalogClock::setCountDownColor(QColor value)
{
    if (value != CountDownColor) {
        CountDownColor = value;
        faceChanged();
    }
}

static qint64 endTimeSecondsLeft(int endHour, int endMinute, int endSecond, int hour, int minute,
                                 int second);

void ZELAnalogClock::checkTime()
{
    showTime(ZEL::currentDateTime());
}

void ZELAnalogClock::showTime(const QDateTime &moment)
{
    const QTime now = moment.time();
    // The whole time, not the second alone: a clock started in second 0 of
    // a minute would otherwise show 00:00 until second 1, and its end the
    // time left from midnight.
    if (now.second() == second && now.minute() == minute && now.hour() == hour)
        return;
    const QRegion before = secondRegion();
    // Only the next second of the same minute adds or takes a single dot and
    // moves only the minute hand; a jump of the time may change any number of
    // dots and the hour hand (one of a minute and a second too), and second 0
    // empties or fills the ring.
    const bool wholeRing = now.second() != second + 1 || now.second() == 0 ||
                           now.minute() != minute || now.hour() != hour;
    second = now.second();
    if (now.minute() != minute)
        minute = now.minute();
    // The hour is compared on its own: a clock started at 10:00:05 would
    // otherwise show hour 0 until the minute first changes.
    if (now.hour() != hour)
        hour = now.hour();
    // The end-time arc and a count-down may change anywhere on the rim;
    // otherwise only the pointers and the dot that comes or goes have moved.
    if (wholeRing || EndTime || (CountDownTime != 0.0f && !std::isnan(CountDownTime)))
        update();
    else
        update(before | secondRegion());
    if (endSecondsLeft() == 0)
        emit endTimeReached();
    // One event where a new day brings a new end too.
    bool renamed = tellEndTimeChange();
    if (moment.date() != day) {
        renamed = renamed || day.isValid();
        day = moment.date();
    }
    if (renamed)
        tellNameChanged();
}

qint64 ZELAnalogClock::endSecondsLeft() const
{
    if (!EndTime)
        return -1;
    const qint64 diff =
        endTimeSecondsLeft(EndTimeHour, EndTimeMinute, EndTimeSecond, hour, minute, second);
    // An hourly end passed this hour comes again in the next.
    if (EndTimeHour >= 24 && diff < 0)
        return diff + 3600;
    return diff < 0 ? -1 : diff;
}

QTime ZELAnalogClock::nextEndTime() const
{
    const qint64 left = endSecondsLeft();
    if (left < 0)
        return QTime();
    return QTime(hour, minute, second).addSecs(int(left));
}

bool ZELAnalogClock::endWithinHour() const
{
    const qint64 left = endSecondsLeft();
    return left >= 0 && left < 3600;
}

void ZELAnalogClock::endTimeSet()
{
    faceChanged();
    if (tellEndTimeChange())
        tellNameChanged();
}

bool ZELAnalogClock::tellEndTimeChange()
{
    const QTime end = nextEndTime();
    const bool within = endWithinHour();
    if (end == toldEnd && within == toldWithinHour)
        return false;
    toldEnd = end;
    toldWithinHour = within;
    emit endTimeChanged();
    return true;
}

// The name says the date and the end: a screen reader hears of a new day or
// a new end, never of a second.
void ZELAnalogClock::tellNameChanged()
{
    ZEL::tellNameChanged(this);
}

void ZELAnalogClock::setBackdrop(const QPixmap &picture, QPoint origin)
{
    backdrop = picture;
    backdropOrigin = origin;
    // With the picture beneath it the clock covers every pixel itself, so the
    // window need not be drawn beneath it on each second.
    setAttribute(Qt::WA_OpaquePaintEvent, !backdrop.isNull());
    update();
}

void ZELAnalogClock::faceChanged()
{
    tickRects.clear();
    dotsCache.clear();
    update();
}

void ZELAnalogClock::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    tickRects.clear();
    dotsCache.clear();
}

static QPen linePen(const QColor &color, int width)
{
    return QPen(QBrush(color), qreal(width), Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

// Half a width, rounded half up.
static int halfUp(int width)
{
    return static_cast<int>(width * 0.5f + 0.5f);
}

// Seconds until the end time, or -1 when it has passed. 64-bit, since the
// properties take any int.
static qint64 endTimeSecondsLeft(int endHour, int endMinute, int endSecond, int hour, int minute,
                                 int second)
{
    const qint64 cur = qint64(minute) * 60 + second;
    const qint64 end = qint64(endMinute) * 60 + endSecond;
    if (endHour >= 24) {
        qint64 diff = end - cur;
        if (diff <= -3585)
            diff += 3600;
        return diff;
    }
    qint64 diff = (end + qint64(endHour) * 3600) - (cur + qint64(hour) * 3600);
    // An end time up to fifteen seconds after midnight counts down across it.
    if (diff <= -86385)
        diff += 86400;
    return diff;
}

// Centred, 200 dial units across the shorter side; built the way the
// painter's own translate and scale build it, so that a cached layer and a
// direct paint place every shape on the same pixels.
QTransform ZELAnalogClock::dialTransform() const
{
    const int side = qMin(width(), height());
    QTransform t;
    t.translate(width() / 2, height() / 2);
    t.scale(side / 200.0, side / 200.0);
    return t;
}

QRect ZELAnalogClock::dotShape() const
{
    const int s = DotSize;
    return QRect(-halfUp(s), s - 100, s, s);
}

// Each dot's pixels: the dot, half its one-unit pen, and a pixel of
// antialiasing around it. A dot is round, so it covers the same square
// around its centre at any angle; the rotation adds up step by step as the
// ring is drawn.
QVector<QRect> ZELAnalogClock::dotBounds() const
{
    QVector<QRect> bounds;
    bounds.reserve(60);
    const QRectF dot = QRectF(dotShape()).adjusted(-0.5, -0.5, 0.5, 0.5);
    const qreal radius = dot.width() / 2 * qMin(width(), height()) / 200.0;
    QTransform t = dialTransform();
    for (int i = 0; i < 60; ++i) {
        const QPointF centre = t.map(dot.center());
        bounds.append(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius)
                          .toAlignedRect()
                          .adjusted(-1, -1, 1, 1));
        t.rotate(6.0);
    }
    return bounds;
}

static QPolygon handShape(int border, int length, int width)
{
    const int h = halfUp(width);
    const int base = border + length - 100;
    return QPolygon({QPoint(h, base), QPoint(-h, base), QPoint(0, border - 100)});
}

// The pixels a hand turned by the angle may touch, its antialiasing too.
QRect ZELAnalogClock::handBounds(double degrees, const QPolygon &shape) const
{
    QTransform at = dialTransform();
    at.rotate(degrees);
    return at.map(QPolygonF(shape)).boundingRect().toAlignedRect().adjusted(-2, -2, 2, 2);
}

// The same in slices across its length: a hand at an angle is a narrow
// diagonal of its box, and a second repaints what the slices cover only.
QRegion ZELAnalogClock::handRegion(double degrees, const QPolygon &shape) const
{
    QTransform at = dialTransform();
    at.rotate(degrees);
    // The base's two corners and the tip; each slice between two distances
    // from the base is the hull of where both sides cross them.
    const QPointF left = at.map(QPointF(shape.point(0)));
    const QPointF right = at.map(QPointF(shape.point(1)));
    const QPointF tip = at.map(QPointF(shape.point(2)));
    const int slices = 8;
    QRegion region;
    for (int k = 0; k < slices; ++k) {
        const qreal from = qreal(k) / slices;
        const qreal to = qreal(k + 1) / slices;
        const QPointF corners[] = {left + from * (tip - left), right + from * (tip - right),
                                   left + to * (tip - left), right + to * (tip - right)};
        region += QPolygonF(QVector<QPointF>(std::begin(corners), std::end(corners)))
                      .boundingRect()
                      .toAlignedRect()
                      .adjusted(-2, -2, 2, 2);
    }
    return region;
}

// What the time of this second draws: the minute hand and the newest dot.
QRegion ZELAnalogClock::secondRegion() const
{
    // The hour hand turns only with the minute, whose change repaints the
    // whole face.
    QRegion region;
    if (Hands) {
        region += handRegion((minute + second / 60.0) * 6.0,
                             handShape(MinuteHandBorder, MinuteHandLength, MinuteHandWidth));
    }
    // The dots' places are kept with the cache the face's changes clear.
    if (SecondDots && second >= 0 && second < 60)
        region += dotsCache.isEmpty() ? dotBounds().at(second) : dotRects.at(second);
    return region;
}

// The tick line at position i, 0 to 59, as the properties draw it.
struct Tick
{
    bool drawn = false;
    int width = 0;
    int length = 0;
    QColor color;
};

static Tick tickAt(int i, bool hourLines, int hourLength, int hourWidth, const QColor &hourColor,
                   bool minuteLines, int minuteLength, int minuteWidth, const QColor &minuteColor)
{
    if (i % 5 == 0)
        return hourLines ? Tick{true, hourWidth, hourLength, hourColor} : Tick();
    return minuteLines ? Tick{true, minuteWidth, minuteLength, minuteColor} : Tick();
}

static QLine tickLine(const Tick &tick)
{
    const int w = tick.width;
    return QLine(QPoint(0, w / 2 - 96 + tick.length), QPoint(0, w / 2 - 96));
}

// Each tick line's pixels: the line with its square caps, and a pixel of
// antialiasing around it; empty where no line is drawn.
QVector<QRect> ZELAnalogClock::tickBounds() const
{
    QVector<QRect> bounds;
    bounds.reserve(60);
    for (int i = 0; i < 60; ++i) {
        const Tick tick =
            tickAt(i, HourLines, HourLinesLength, HourLinesWidth, HourLinesColor, MinuteLines,
                   MinuteLinesLength, MinuteLinesWidth, MinuteLinesColor);
        if (tick.drawn) {
            const QLine line = tickLine(tick);
            const qreal half = tick.width / 2.0;
            const QRectF shape = QRectF(QPointF(line.p1()), QPointF(line.p2()))
                                     .normalized()
                                     .adjusted(-half, -half, half, half);
            bounds.append(tickTurns[i].mapRect(shape).toAlignedRect().adjusted(-1, -1, 1, 1));
        } else {
            bounds.append(QRect());
        }
    }
    return bounds;
}

// A transparent layer of the widget's size at the screen's pixel ratio, with
// the dial's transform and the render hints of the direct paint.
QPixmap ZELAnalogClock::newLayer() const
{
    const qreal ratio = devicePixelRatioF();
    QPixmap layer(size() * ratio);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    return layer;
}

void ZELAnalogClock::buildCaches()
{
    if (tickRects.isEmpty()) {
        tickTurns.clear();
        QTransform turn = dialTransform();
        for (int i = 0; i < 60; ++i) {
            tickTurns.append(turn);
            turn.rotate(6.0);
        }
        tickRects = tickBounds();
    }
    if (dotsCache.isEmpty() && SecondDots) {
        // The whole ring, of which each second shows a part. Only where no
        // two dots share a pixel can a part be cut out of it unchanged.
        dotRects = dotBounds();
        dotsApart = true;
        for (int i = 0; i < 60; ++i)
            dotsApart = dotsApart && !dotRects[i].intersects(dotRects[(i + 1) % 60]);
        dotPlaces.clear();
        if (!dotsApart) {
            // Drawn dot by dot at each paint; an empty piece marks the cache
            // as built.
            dotsCache = {QPixmap()};
            return;
        }
        QPixmap ring = newLayer();
        {
            QPainter painter(&ring);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setTransform(dialTransform());
            painter.setPen(QPen(DotColor, 1));
            painter.setBrush(DotColor);
            for (int i = 0; i < 60; ++i) {
                painter.drawEllipse(dotShape());
                painter.rotate(6.0);
            }
        }
        // Each dot's rectangle in the ring's pixels. Its margin holds only
        // transparent pixels, so a piece a fraction of a pixel larger at a
        // fractional pixel ratio still shows nothing but this dot.
        const qreal ratio = ring.devicePixelRatio();
        for (const QRect &rect : qAsConst(dotRects)) {
            const QRect pixels =
                QRectF(QPointF(rect.topLeft()) * ratio, QSizeF(rect.size()) * ratio)
                    .toAlignedRect();
            dotsCache.append(ring.copy(pixels));
            dotsCache.last().setDevicePixelRatio(ratio);
            dotPlaces.append(QPointF(pixels.topLeft()) / ratio);
        }
    }
}

void ZELAnalogClock::paintEvent(QPaintEvent *event)
{
    buildCaches();

    QPainter painter(this);
    if (!backdrop.isNull()) {
        const qreal ratio = backdrop.devicePixelRatio();
        painter.drawPixmap(QRectF(rect()), backdrop,
                           QRectF(QPointF(backdropOrigin) * ratio, QSizeF(size()) * ratio));
    }

    painter.setRenderHint(QPainter::Antialiasing);

    // Lines wholly outside the repainted region would be clipped away; a
    // second's paint meets only the few beneath the pointers. Each line is
    // drawn at the dial turned step by step, as the cache holds the turns.
    const QRegion exposed = event->region();
    for (int i = 0; i < 60; ++i) {
        if (!tickRects[i].isEmpty() && exposed.intersects(tickRects[i])) {
            const Tick tick =
                tickAt(i, HourLines, HourLinesLength, HourLinesWidth, HourLinesColor, MinuteLines,
                       MinuteLinesLength, MinuteLinesWidth, MinuteLinesColor);
            painter.setTransform(tickTurns[i]);
            painter.setPen(linePen(tick.color, tick.width));
            painter.drawLine(tickLine(tick));
        }
    }
    painter.setTransform(dialTransform());

    // An hourly end time is always marked; a daily one only until it passes.
    const qint64 diff = endSecondsLeft();
    if (diff >= 0) {
        const int w = EndTimeWidth;
        painter.save();
        painter.rotate((EndTimeMinute + EndTimeSecond / 60.0) * 6.0);
        painter.setPen(linePen(EndTimeColor, w));
        painter.drawLine(QPoint(0, w / 2 - 100), QPoint(0, EndTimeLength - 100));
        if (diff >= 1 && diff <= 15) {
            // The pen's outer edge meets the rim, as the marker's cap does.
            const qreal r = 100.0 - w / 2.0;
            painter.drawArc(QRectF(-r, -r, 2 * r, 2 * r), 1440, int(diff) * 96);
        }
        painter.restore();
    }

    if (CountDownTime != 0.0f && !std::isnan(CountDownTime)) {
        painter.setPen(linePen(CountDownColor, CountDownWidth));
        const int r = 96 - HourLinesLength - CountDownSpacing;
        // Beyond a full turn the arc looks the same; the bound keeps the
        // conversion to int defined for any value.
        const float span = qBound(-5760.0f, 360.0f * CountDownTime * 16.0f / 60.0f, 5760.0f);
        painter.drawArc(QRect(-r, -r, 2 * r, 2 * r), 1440, static_cast<int>(span));
    }

    if (Hands) {
        // A hand outside the repainted region costs its whole outline to
        // fill and draws nothing; most seconds leave the hour hand out.
        const auto drawHand = [&](const QColor &color, double degrees, const QPolygon &shape) {
            if (!exposed.intersects(handBounds(degrees, shape)))
                return;
            painter.setBrush(color);
            painter.save();
            painter.rotate(degrees);
            painter.drawConvexPolygon(shape);
            painter.restore();
        };
        painter.setPen(Qt::NoPen);
        drawHand(HourHandColor, (hour + minute / 60.0) * 30.0,
                 handShape(HourHandBorder, HourHandLength, HourHandWidth));
        drawHand(MinuteHandColor, (minute + second / 60.0) * 6.0,
                 handShape(MinuteHandBorder, MinuteHandLength, MinuteHandWidth));
    }

    if (!SecondDots)
        return;
    // The current second's dot shows in both modes.
    const auto shown = [this](int i) { return SecondDotsCountDown ? i >= second : i <= second; };
    if (dotsApart) {
        painter.resetTransform();
        // A piece's margin beyond its dot holds only transparent pixels.
        for (int i = 0; i < 60; ++i) {
            if (shown(i) && exposed.intersects(dotRects[i]))
                painter.drawPixmap(dotPlaces[i], dotsCache[i]);
        }
        return;
    }
    // Dots that share pixels are drawn one by one, in ring order as the
    // cache would hold them; those wholly outside the repainted region would
    // be clipped away, and are the most of the cost of a second's paint.
    painter.setPen(QPen(DotColor, 1));
    painter.setBrush(DotColor);
    for (int i = 0; i < 60; ++i) {
        if (shown(i) && exposed.intersects(dotRects[i]))
            painter.drawEllipse(dotShape());
        painter.rotate(6.0);
    }
}
