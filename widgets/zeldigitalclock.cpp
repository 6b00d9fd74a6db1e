// SPDX-License-Identifier: GPL-3.0-or-later
#include "zeldigitalclock.h"

#include "zelclocksource.h"
#include "zelsecondticker.h"

#include <QPainter>

ZELDigitalClock::ZELDigitalClock(QWidget *parent)
    : QWidget(parent), TimeDisplay(true), DateDisplay(true), lastSecond(0),
      dateFormat(translatedDateFormat())
{
    // Shown when each second begins, by the ticker all clocks share.
    connect(ZELSecondTicker::instance(), &ZELSecondTicker::secondChanged, this,
            &ZELDigitalClock::checkTime);
    checkTime();
    setWindowTitle(tr("Digital Clock"));
    resize(100, 30);
}

ZELDigitalClock::~ZELDigitalClock() = default;

QString ZELDigitalClock::translatedDateFormat()
{
    //: The date's format, as QDate::toString takes it (Fri 18 Dec 2026).
    return tr("ddd d MMM yyyy");
}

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
    const QDateTime now = ZEL::currentDateTime();
    timeText = now.time().toString(QStringLiteral("hh:mm:ss"));
    dateText = now.date().toString(dateFormat);
    const int second = now.time().second();
    if (second == lastSecond)
        return;
    lastSecond = second;
    update();
}

// The property fonts are drawn as they are: the painter would otherwise fill
// their unset attributes from the widget's own font.
static QFont exactly(QFont font)
{
    font.resolve(QFont::AllPropertiesResolved);
    return font;
}

void ZELDigitalClock::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    const int w = width();
    const int half = height() / 2;
    // Unset colours draw in the widget's text colour rather than a black the
    // form never asked for.
    const QColor fallback = palette().color(foregroundRole());

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);

    int top = 0;
    if (TimeDisplay) {
        painter.setPen(TimeDisplayFontColor.isValid() ? TimeDisplayFontColor : fallback);
        painter.setFont(exactly(TimeDisplayFont));
        painter.drawText(QRect(0, 0, w, half), Qt::AlignCenter, timeText);
        top = painter.fontMetrics().height();
    }
    if (DateDisplay) {
        painter.setPen(DateDisplayFontColor.isValid() ? DateDisplayFontColor : fallback);
        painter.setFont(exactly(DateDisplayFont));
        painter.drawText(QRect(0, top, w, half), Qt::AlignCenter, dateText);
    }
}
