#include "zeldigitalclock.h"

#include "zelclocksource.h"

#include <QPainter>
#include <QTimer>

ZELDigitalClock::ZELDigitalClock(QWidget *parent)
    : QWidget(parent), TimeDisplay(true), DateDisplay(true), lastSecond(0)
{
    auto *timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &ZELDigitalClock::checkTime);
    timer->start(100);
    setWindowTitle(tr("Digital Clock"));
    resize(100, 30);
}

ZELDigitalClock::~ZELDigitalClock() = default;

void ZELDigitalClock::setTimeDisplay(bool on)
{
    if (on != TimeDisplay) {
        TimeDisplay = on;
        update();
    }
}

void ZELDigitalClock::setTimeDisplayFont(QFont font)
{
    if (font != TimeDisplayFont) {
        TimeDisplayFont = font;
        update();
    }
}

void ZELDigitalClock::setTimeDisplayFontColor(QColor color)
{
    if (color != TimeDisplayFontColor) {
        TimeDisplayFontColor = color;
        update();
    }
}

void ZELDigitalClock::setDateDisplay(bool on)
{
    if (on != DateDisplay) {
        DateDisplay = on;
        update();
    }
}

void ZELDigitalClock::setDateDisplayFont(QFont font)
{
    if (font != DateDisplayFont) {
        DateDisplayFont = font;
        update();
    }
}

void ZELDigitalClock::setDateDisplayFontColor(QColor color)
{
    if (color != DateDisplayFontColor) {
        DateDisplayFontColor = color;
        update();
    }
}

void ZELDigitalClock::checkTime()
{
    const QTime now = ZEL::currentTime();
    timeText = now.toString(QStringLiteral("hh:mm:ss"));
    dateText = ZEL::currentDate().toString(QStringLiteral("ddd d MMM yyyy"));
    if (now.second() == lastSecond)
        return;
    lastSecond = now.second();
    update();
}

void ZELDigitalClock::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
}
