#include "zelanalogclock.h"

#include "zelclocksource.h"

#include <QPainter>
#include <QTimer>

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
    auto *timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &ZELAnalogClock::checkTime);
    timer->start(100);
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

void ZELAnalogClock::checkTime() {}

void ZELAnalogClock::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
}
