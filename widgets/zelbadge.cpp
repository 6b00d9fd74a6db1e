// SPDX-License-Identifier: GPL-3.0-or-later
#include "zelbadge.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

ZELBadge::ZELBadge(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ZELBadge::setText(const QString &text)
{
    if (text == badgeText)
        return;
    badgeText = text;
    pixelSize = 0;
    lettering.clear();
    update();
}

void ZELBadge::setPlateColor(const QColor &color)
{
    if (color == plate)
        return;
    plate = color;
    update();
}

void ZELBadge::setTextColor(const QColor &color)
{
    if (color == ink)
        return;
    ink = color;
    lettering.clear();
    update();
}

QFont ZELBadge::textFont() const
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    return font;
}

int ZELBadge::textPixelSize() const
{
    int size = std::max(1, int(std::lround(height() * textShare)));
    if (badgeText.isEmpty())
        return size;
    QFont font = textFont();
    font.setPixelSize(size);
    // Half a letter's room on either side.
    const int room = width() - size;
    const int wide = QFontMetrics(font).horizontalAdvance(badgeText);
    if (wide > room && room > 0)
        size = std::max(1, size * room / wide);
    return size;
}

void ZELBadge::resizeEvent(QResizeEvent *)
{
    pixelSize = 0;
    lettering.clear();
}

void ZELBadge::changeEvent(QEvent *event)
{
    // The letters take what the text font leaves open from the widget's.
    if (event->type() == QEvent::FontChange)
        lettering.clear();
    QWidget::changeEvent(event);
}

void ZELBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(plate);
    const qreal radius = height() * 0.25;
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
    if (badgeText.isEmpty())
        return;
    // Measured here, at the first paint after a change, so that a badge
    // that is never shown never loads its font.
    if (pixelSize == 0)
        pixelSize = textPixelSize();
    QFont font = textFont();
    font.setPixelSize(pixelSize);
    // As the widget's own painter would complete it, also on an image's.
    font = font.resolve(this->font());
    font.resolve(QFont::AllPropertiesResolved);
    painter.setFont(font);
    painter.setPen(ink);
    const auto draw = [&](QPainter &p) {
        p.setFont(font);
        p.setPen(ink);
        p.drawText(rect(), Qt::AlignCenter, badgeText);
    };
    // The plate is cheap at any size, the letters are not: filled as paths
    // at large sizes, and shaped anew at every paint at any size, which a
    // badge above a clock pays for each second.
    if (!lettering.paint(painter, this, rect(), draw))
        draw(painter);
}
