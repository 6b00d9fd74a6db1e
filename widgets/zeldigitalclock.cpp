// SPDX-License-Identifier: GPL-3.0-or-later
#include "zeldigitalclock.h"

#include "zelclocksource.h"
#include "zelsecondticker.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>

ZELDigitalClock::ZELDigitalClock(QWidget *parent)
    : QWidget(parent), TimeDisplay(true), DateDisplay(true), dateFormat(translatedDateFormat())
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
        inkValid = false;
        update();
    }
}

void ZELDigitalClock::setTimeDisplayFont(QFont font)
{
    if (font != TimeDisplayFont) {
        TimeDisplayFont = font;
        inkValid = false;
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
        inkValid = false;
        update();
    }
}

void ZELDigitalClock::setDateDisplayFont(QFont font)
{
    if (font != DateDisplayFont) {
        DateDisplayFont = font;
        inkValid = false;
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

// The property fonts are drawn as they are: the painter would otherwise fill
// their unset attributes from the widget's own font.
static QFont exactly(QFont font)
{
    font.resolve(QFont::AllPropertiesResolved);
    return font;
}

// Room around a text's line box for the ink of its glyphs, which may reach a
// little past their advances and the line's ascent and descent.
static int inkMargin(const QFontMetrics &metrics)
{
    return metrics.height() / 8 + 2;
}

void ZELDigitalClock::checkTime()
{
    const QDateTime now = ZEL::currentDateTime();
    const QString time = now.time().toString(QStringLiteral("hh:mm:ss"));
    const QString date = now.date().toString(dateFormat);
    if (time == timeText && date == dateText)
        return;
    if (date != dateText || !TimeDisplay || !inkValid) {
        timeText = time;
        dateText = date;
        inkValid = false;
        update();
        return;
    }
    // Most seconds change only the last digit or two: the characters from
    // the first that differs to the end of the line are repainted.
    int same = 0;
    while (same < time.size() && same < timeText.size() && time[same] == timeText[same])
        ++same;
    const QFontMetrics metrics(exactly(TimeDisplayFont), this);
    const int m = inkMargin(metrics);
    const QRect before = timeInk;
    const int fromBefore = before.left() + metrics.horizontalAdvance(timeText.left(same));
    timeText = time;
    timeInk = inkBox(metrics, QRect(0, 0, width(), height() / 2), timeText);
    const int fromAfter = timeInk.left() + metrics.horizontalAdvance(timeText.left(same));
    const QRect lines = before.united(timeInk);
    update(QRect(QPoint(std::min(fromBefore, fromAfter) - m, lines.top()), lines.bottomRight()));
}

void ZELDigitalClock::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    inkValid = false;
}

// Where drawText puts a line's text, with room for its ink.
QRect ZELDigitalClock::inkBox(const QFontMetrics &metrics, const QRect &line, const QString &text)
{
    const int m = inkMargin(metrics);
    return metrics.boundingRect(line, Qt::AlignCenter, text).adjusted(-m, -m, m, m);
}

void ZELDigitalClock::layoutInk()
{
    const int w = width();
    const int half = height() / 2;
    const QFontMetrics time(exactly(TimeDisplayFont), this);
    const QFontMetrics date(exactly(DateDisplayFont), this);
    dateTop = TimeDisplay ? time.height() : 0;
    timeInk = inkBox(time, QRect(0, 0, w, half), timeText);
    dateInk = inkBox(date, QRect(0, dateTop, w, half), dateText);
    inkValid = true;
}

void ZELDigitalClock::paintEvent(QPaintEvent *event)
{
    if (!inkValid)
        layoutInk();
    const int w = width();
    const int half = height() / 2;
    // Unset colours draw in the widget's text colour rather than a black the
    // form never asked for.
    const QColor fallback = palette().color(foregroundRole());
    // At the sizes of a wall clock the glyphs are filled as paths, and the
    // painter leaves out only those beyond the bounding box of its clip:
    // each part of the repainted region that meets a text draws it on its
    // own, so that a hand passing at one end does not redraw the whole line.
    const auto drawLine = [event](QPainter &painter, const QRect &line, const QRect &ink,
                                  const QString &text) {
        for (const QRect &part : event->region()) {
            const QRect shown = part & ink;
            if (shown.isEmpty())
                continue;
            painter.setClipRect(shown);
            painter.drawText(line, Qt::AlignCenter, text);
        }
    };

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);

    if (TimeDisplay) {
        painter.setPen(TimeDisplayFontColor.isValid() ? TimeDisplayFontColor : fallback);
        painter.setFont(exactly(TimeDisplayFont));
        drawLine(painter, QRect(0, 0, w, half), timeInk, timeText);
    }
    if (DateDisplay) {
        painter.setPen(DateDisplayFontColor.isValid() ? DateDisplayFontColor : fallback);
        painter.setFont(exactly(DateDisplayFont));
        drawLine(painter, QRect(0, dateTop, w, half), dateInk, dateText);
    }
}
