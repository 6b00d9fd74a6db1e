// SPDX-License-Identifier: GPL-3.0-or-later
#include "zeldigitalclock.h"

#include "zelaccessible.h"
#include "zelclocksource.h"
#include "zelsecondticker.h"
#include "zeltextpicture.h"

#include <QFontMetrics>
#include <QGlyphRun>
#include <QPaintEvent>
#include <QPainter>
#include <QRawFont>
#include <QResizeEvent>
#include <QTextLayout>

#include <algorithm>

ZELDigitalClock::ZELDigitalClock(QWidget *parent)
    : QWidget(parent), TimeDisplay(true), DateDisplay(true), dateFormat(translatedDateFormat())
{
    // Shown when each second begins, by the ticker all clocks share.
    connect(ZELSecondTicker::instance(), &ZELSecondTicker::secondChanged, this,
            &ZELDigitalClock::showTime);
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
    showTime(ZEL::currentDateTime());
}

void ZELDigitalClock::showTime(const QDateTime &now)
{
    const QString time = now.time().toString(QStringLiteral("hh:mm:ss"));
    const QString date = now.date().toString(dateFormat);
    if (time == timeText && date == dateText)
        return;
    if (date != dateText && !dateText.isEmpty()) {
        // The name says the date: a screen reader hears of a new day, never
        // of a second.
        ZEL::tellNameChanged(this);
    }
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
    // Where the last paint drew the time from strips, their places say what
    // changed, from the one layout of the new text that its paint uses too.
    if (stripsShown) {
        const QVector<QRect> before = stripsFor(timeText);
        const QVector<QRect> &after = stripsFor(time);
        if (!before.isEmpty() && after.size() == before.size()) {
            // A line whose width changed moves every glyph with its centre.
            if (!std::equal(before.begin(), before.begin() + same, after.begin()))
                same = 0;
            QRegion changed;
            for (int k = same; k < after.size(); ++k)
                changed += before[k].united(after[k]);
            timeText = time;
            timeInkStale = true;
            update(changed);
            return;
        }
    }
    refreshTimeInk();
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

// The time's ink box, which the strips leave behind while they draw.
void ZELDigitalClock::refreshTimeInk()
{
    if (!timeInkStale)
        return;
    timeInkStale = false;
    timeInk = inkBox(QFontMetrics(exactly(TimeDisplayFont), this),
                     QRect(0, 0, width(), height() / 2), timeText);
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
    timeInkStale = false;
    stripCache.clear();
    stripsText.clear();
    strips.clear();
    stripsShown = false;
    datePicture.clear();
}

// The strips of a time text, one around each character's glyph, as drawText
// lays the line out in the time's font; empty where two strips would meet or
// the line would not fit. Shaping the text is the most of a second's cost, so
// the strips of the text shown are kept until the text or layout changes.
const QVector<QRect> &ZELDigitalClock::stripsFor(const QString &text)
{
    // The resolution and direction change with the screen and the language,
    // neither of which clears the layout.
    const std::pair<int, Qt::LayoutDirection> setting(logicalDpiY(), layoutDirection());
    if (text == stripsText && setting == stripsSetting)
        return strips;
    stripsText = text;
    stripsSetting = setting;
    strips.clear();
    const QRect line(0, 0, width(), height() / 2);
    // Laid out as drawText lays out one line, for where its glyphs lie.
    QTextLayout layout(text, exactly(TimeDisplayFont), this);
    QTextOption option;
    option.setTextDirection(layoutDirection());
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine textLine = layout.createLine();
    textLine.setLineWidth(0x01000000);
    textLine.setPosition(QPointF(0, 0));
    layout.endLayout();
    // A line wider than the widget is cut at its sides by drawText's clip,
    // which places the glyphs a fraction of a pixel otherwise.
    if (textLine.naturalTextWidth() > line.width())
        return strips;
    const QPointF origin(line.x() + (line.width() - textLine.horizontalAdvance()) / 2,
                         line.y() + (line.height() - textLine.ascent() - textLine.descent()) / 2);
    QVector<QRect> found;
    for (const QGlyphRun &run : textLine.glyphRuns()) {
        const QVector<quint32> glyphs = run.glyphIndexes();
        const QVector<QPointF> positions = run.positions();
        for (int i = 0; i < glyphs.size(); ++i)
            found.append(run.rawFont()
                             .boundingRect(glyphs[i])
                             .translated(origin + positions[i])
                             .toAlignedRect()
                             .adjusted(-3, -3, 3, 3));
    }
    if (found.size() != text.size())
        return strips;
    for (int i = 0; i + 1 < found.size(); ++i) {
        for (int j = i + 1; j < found.size(); ++j) {
            if (found[i].intersects(found[j]))
                return strips;
        }
    }
    strips = found;
    return strips;
}

// At the sizes of a wall clock the painter fills each glyph's outline anew at
// every paint. Where no glyph's ink reaches another's, the time is copied
// from strips instead, one around each character's glyph, each drawn once by
// drawText itself, clipped to it: a second then copies a digit, and a whole
// repaint eight. False where the time is to be drawn as it is.
bool ZELDigitalClock::drawTimeStrips(QPainter &painter, const QRegion &region, const QColor &color)
{
    stripsShown = false;
    // At the painter's scale, which a move to another screen changes.
    const qreal ratio = ZELTextPicture::deviceScale(painter);
    if (ratio == 0 || !ZELTextPicture::filledAsPaths(painter))
        return false;
    const QRect line(0, 0, width(), height() / 2);
    const QVector<QRect> &strips = stripsFor(timeText);
    if (strips.isEmpty())
        return false;
    // A strip holds its character at its place in this layout and colour.
    if (color != stripColor || strips.first().topLeft() != stripsAt || ratio != stripRatio) {
        stripCache.clear();
        stripColor = color;
        stripsAt = strips.first().topLeft();
        stripRatio = ratio;
    }
    for (int k = 0; k < strips.size(); ++k) {
        const QRect &strip = strips[k];
        if (!region.intersects(strip))
            continue;
        const quint32 key = quint32(k) << 16 | timeText[k].unicode();
        auto cached = stripCache.find(key);
        if (cached == stripCache.end()) {
            QImage pixels(strip.size() * ratio, QImage::Format_ARGB32_Premultiplied);
            pixels.setDevicePixelRatio(ratio);
            // At the widget's resolution, for a font given in points.
            pixels.setDotsPerMeterX(qRound(logicalDpiX() / 0.0254));
            pixels.setDotsPerMeterY(qRound(logicalDpiY() / 0.0254));
            if (pixels.logicalDpiX() != logicalDpiX() || pixels.logicalDpiY() != logicalDpiY())
                return false;
            pixels.fill(Qt::transparent);
            QPainter strokes(&pixels);
            strokes.setRenderHints(painter.renderHints());
            strokes.setFont(painter.font());
            strokes.setPen(color);
            strokes.translate(-strip.topLeft());
            strokes.setClipRect(strip);
            strokes.drawText(line, Qt::AlignCenter, timeText);
            strokes.end();
            cached = stripCache.insert(key, pixels);
        }
        painter.drawImage(strip.topLeft(), *cached);
    }
    stripsShown = true;
    return true;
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
        const QColor color = TimeDisplayFontColor.isValid() ? TimeDisplayFontColor : fallback;
        painter.setPen(color);
        painter.setFont(exactly(TimeDisplayFont));
        if (!drawTimeStrips(painter, event->region(), color)) {
            refreshTimeInk();
            drawLine(painter, QRect(0, 0, w, half), timeInk, timeText);
        }
        painter.setClipping(false);
    }
    if (DateDisplay) {
        const QColor color = DateDisplayFontColor.isValid() ? DateDisplayFontColor : fallback;
        const QFont font = exactly(DateDisplayFont);
        const QRect line(0, dateTop, w, half);
        painter.setPen(color);
        painter.setFont(font);
        // The date changes once a day: at the sizes of a wall clock it is
        // drawn once and copied, clipped to its ink as drawLine clips it.
        if (color != dateColor) {
            datePicture.clear();
            dateColor = color;
        }
        const auto draw = [&](QPainter &p) {
            p.setPen(color);
            p.setFont(font);
            p.setClipRect(dateInk);
            p.drawText(line, Qt::AlignCenter, dateText);
        };
        if (!ZELTextPicture::filledAsPaths(painter) ||
            !datePicture.paint(painter, this, dateInk, draw))
            drawLine(painter, line, dateInk, dateText);
    }
}
