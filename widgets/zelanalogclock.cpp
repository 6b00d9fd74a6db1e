// SPDX-License-Identifier: GPL-3.0-or-later
#include "zelanalogclock.h"

#include "zelclocksource.h"
#include "zelsecondticker.h"

#include <QPainter>

#include <cmath>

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
            &ZELAnalogClock::checkTime);
    checkTime();
}

ZELAnalogClock::~ZELAnalogClock() = default;

void ZELAnalogClock::setHourLines(bool value)
{
    if (value != HourLines) {
        HourLines = value;
        update();
    }
}

void ZELAnalogClock::setHourLinesLength(int value)
{
    if (value != HourLinesLength) {
        HourLinesLength = value;
        update();
    }
}

void ZELAnalogClock::setHourLinesWidth(int value)
{
    if (value != HourLinesWidth) {
        HourLinesWidth = value;
        update();
    }
}

void ZELAnalogClock::setHourLinesColor(QColor value)
{
    if (value != HourLinesColor) {
        HourLinesColor = value;
        update();
    }
}

void ZELAnalogClock::setMinuteLines(bool value)
{
    if (value != MinuteLines) {
        MinuteLines = value;
        update();
    }
}

void ZELAnalogClock::setMinuteLinesLength(int value)
{
    if (value != MinuteLinesLength) {
        MinuteLinesLength = value;
        update();
    }
}

void ZELAnalogClock::setMinuteLinesWidth(int value)
{
    if (value != MinuteLinesWidth) {
        MinuteLinesWidth = value;
        update();
    }
}

void ZELAnalogClock::setMinuteLinesColor(QColor value)
{
    if (value != MinuteLinesColor) {
        MinuteLinesColor = value;
        update();
    }
}

void ZELAnalogClock::setSecondDots(bool value)
{
    if (value != SecondDots) {
        SecondDots = value;
        update();
    }
}

void ZELAnalogClock::setSecondDotsCountDown(bool value)
{
    if (value != SecondDotsCountDown) {
        SecondDotsCountDown = value;
        update();
    }
}

void ZELAnalogClock::setDotSize(int value)
{
    if (value != DotSize) {
        DotSize = value;
        update();
    }
}

void ZELAnalogClock::setDotColor(QColor value)
{
    if (value != DotColor) {
        DotColor = value;
        update();
    }
}

void ZELAnalogClock::setHands(bool value)
{
    if (value != Hands) {
        Hands = value;
        update();
    }
}

void ZELAnalogClock::setHourHandColor(QColor value)
{
    if (value != HourHandColor) {
        HourHandColor = value;
        update();
    }
}

void ZELAnalogClock::setHourHandBorder(int value)
{
    if (value != HourHandBorder) {
        HourHandBorder = value;
        update();
    }
}

void ZELAnalogClock::setHourHandLength(int value)
{
    if (value != HourHandLength) {
        HourHandLength = value;
        update();
    }
}

void ZELAnalogClock::setHourHandWidth(int value)
{
    if (value != HourHandWidth) {
        HourHandWidth = value;
        update();
    }
}

void ZELAnalogClock::setMinuteHandColor(QColor value)
{
    if (value != MinuteHandColor) {
        MinuteHandColor = value;
        update();
    }
}

void ZELAnalogClock::setMinuteHandBorder(int value)
{
    if (value != MinuteHandBorder) {
        MinuteHandBorder = value;
        update();
    }
}

void ZELAnalogClock::setMinuteHandLength(int value)
{
    if (value != MinuteHandLength) {
        MinuteHandLength = value;
        update();
    }
}

void ZELAnalogClock::setMinuteHandWidth(int value)
{
    if (value != MinuteHandWidth) {
        MinuteHandWidth = value;
        update();
    }
}

void ZELAnalogClock::setEndTime(bool value)
{
    if (value != EndTime) {
        EndTime = value;
        update();
    }
}

void ZELAnalogClock::setEndTimeLength(int value)
{
    if (value != EndTimeLength) {
        EndTimeLength = value;
        update();
    }
}

void ZELAnalogClock::setEndTimeWidth(int value)
{
    if (value != EndTimeWidth) {
        EndTimeWidth = value;
        update();
    }
}

void ZELAnalogClock::setEndTimeHour(int value)
{
    if (value != EndTimeHour) {
        EndTimeHour = value;
        update();
    }
}

void ZELAnalogClock::setEndTimeMinute(int value)
{
    if (value != EndTimeMinute) {
        EndTimeMinute = value;
        update();
    }
}

void ZELAnalogClock::setEndTimeSecond(int value)
{
    if (value != EndTimeSecond) {
        EndTimeSecond = value;
        update();
    }
}

void ZELAnalogClock::setEndTimeColor(QColor value)
{
    if (value != EndTimeColor) {
        EndTimeColor = value;
        update();
    }
}

void ZELAnalogClock::setCountDownTime(float value)
{
    if (value != CountDownTime) {
        CountDownTime = value;
        update();
    }
}

void ZELAnalogClock::setCountDownWidth(int value)
{
    if (value != CountDownWidth) {
        CountDownWidth = value;
        update();
    }
}

void ZELAnalogClock::setCountDownSpacing(int value)
{
    if (value != CountDownSpacing) {
        CountDownSpacing = value;
        update();
    }
}

void ZELAnalogClock::setCountDownColor(QColor value)
{
    if (value != CountDownColor) {
        CountDownColor = value;
        update();
    }
}

void ZELAnalogClock::checkTime()
{
    const QTime now = ZEL::currentDateTime().time();
    if (now.second() == second)
        return;
    second = now.second();
    if (now.minute() != minute)
        minute = now.minute();
    // The hour is compared on its own: a clock started at 10:00:05 would
    // otherwise show hour 0 until the minute first changes.
    if (now.hour() != hour)
        hour = now.hour();
    update();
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

void ZELAnalogClock::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    const int side = qMin(width(), height());

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(width() / 2, height() / 2);
    painter.scale(side / 200.0, side / 200.0);

    for (int i = 0; i < 60; ++i) {
        if (i % 5 == 0) {
            if (HourLines) {
                const int w = HourLinesWidth;
                painter.setPen(linePen(HourLinesColor, w));
                painter.drawLine(QPoint(0, w / 2 - 96 + HourLinesLength), QPoint(0, w / 2 - 96));
            }
        } else if (MinuteLines) {
            const int w = MinuteLinesWidth;
            painter.setPen(linePen(MinuteLinesColor, w));
            painter.drawLine(QPoint(0, w / 2 - 96 + MinuteLinesLength), QPoint(0, w / 2 - 96));
        }
        painter.rotate(6.0);
    }

    if (EndTime) {
        const qint64 diff =
            endTimeSecondsLeft(EndTimeHour, EndTimeMinute, EndTimeSecond, hour, minute, second);
        // An hourly end time is always marked; a daily one only until it passes.
        if (EndTimeHour >= 24 || diff >= 0) {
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
        painter.setPen(Qt::NoPen);
        painter.setBrush(HourHandColor);
        painter.save();
        painter.rotate((hour + minute / 60.0) * 30.0);
        {
            const int h = halfUp(HourHandWidth);
            const int base = HourHandBorder + HourHandLength - 100;
            const QPoint hand[3] = {QPoint(h, base), QPoint(-h, base),
                                    QPoint(0, HourHandBorder - 100)};
            painter.drawConvexPolygon(hand, 3);
        }
        painter.restore();

        painter.setBrush(MinuteHandColor);
        painter.save();
        painter.rotate((minute + second / 60.0) * 6.0);
        {
            const int h = halfUp(MinuteHandWidth);
            const int base = MinuteHandBorder + MinuteHandLength - 100;
            const QPoint hand[3] = {QPoint(h, base), QPoint(-h, base),
                                    QPoint(0, MinuteHandBorder - 100)};
            painter.drawConvexPolygon(hand, 3);
        }
        painter.restore();
    }

    if (SecondDots) {
        const int s = DotSize;
        const QRect dot(-halfUp(s), s - 100, s, s);
        painter.setPen(QPen(DotColor, 1));
        painter.setBrush(DotColor);
        for (int i = 0; i < 60; ++i) {
            // The current second's dot shows in both modes.
            if (SecondDotsCountDown ? i >= second : i <= second)
                painter.drawEllipse(dot);
            painter.rotate(6.0);
        }
    }
}
