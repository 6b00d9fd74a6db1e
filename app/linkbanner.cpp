// SPDX-License-Identifier: GPL-3.0-or-later
#include "linkbanner.h"

#include <QFontMetrics>
#include <QPainter>
#include <QtMath>

namespace {
// Darker than the darkest part of the band, so the letters stand out even on
// its light ends.
const QColor fill(24, 25, 28);
const QColor headingColor(255, 72, 64);
const QColor detailColor(235, 235, 235);
// The detail is smaller than the heading but still readable at a distance.
const double detailShare = 18.0 / 27.0;
} // namespace

LinkBanner::LinkBanner(QWidget *parent) : QWidget(parent)
{
    headingLetters.setFamily(QStringLiteral("DejaVu Sans"));
    headingLetters.setBold(true);
    detailLetters.setFamily(QStringLiteral("DejaVu Sans"));
    nameLetters = detailLetters;
    nameLetters.setBold(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Clicks go to the window beneath, as on the bare artwork.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void LinkBanner::setHeading(const QString &text)
{
    if (text == headingText)
        return;
    headingText = text;
    layoutTexts();
    update();
}

void LinkBanner::setDetail(const QString &text)
{
    if (text == detailText)
        return;
    detailText = text;
    layoutTexts();
    update();
}

void LinkBanner::setName(const QString &name)
{
    if (name == nameText)
        return;
    nameText = name;
    layoutTexts();
    update();
}

void LinkBanner::resizeEvent(QResizeEvent *)
{
    layoutTexts();
}

void LinkBanner::layoutTexts()
{
    // Rounded up: the window's scaling truncates the banner's height, and the
    // letters must not end up below their share of the design size.
    headingLetters.setPixelSize(qMax(1, qCeil(height() * headingShare)));
    detailLetters.setPixelSize(qMax(1, int(height() * detailShare)));
    nameLetters.setPixelSize(detailLetters.pixelSize());
    const int gap = height();
    headingWidth = QFontMetrics(headingLetters).horizontalAdvance(headingText);
    // The heading always shows whole, then the panel's name as far as it
    // fits; the detail takes what is left.
    int room = width() - 2 * gap - headingWidth - gap;
    const QFontMetrics nameMetrics(nameLetters);
    shownName = nameMetrics.elidedText(nameText, Qt::ElideRight, qMax(0, room));
    nameWidth = shownName.isEmpty() ? 0 : nameMetrics.horizontalAdvance(shownName);
    if (nameWidth > 0)
        room -= nameWidth + gap;
    shownDetail = QFontMetrics(detailLetters).elidedText(detailText, Qt::ElideRight, qMax(0, room));
}

void LinkBanner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), fill);
    const int gap = height();
    QRect area = rect().adjusted(gap, 0, -gap, 0);
    painter.setFont(headingLetters);
    painter.setPen(headingColor);
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, headingText);
    area.setLeft(area.left() + headingWidth + gap);
    painter.setPen(detailColor);
    if (nameWidth > 0) {
        painter.setFont(nameLetters);
        painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, shownName);
        area.setLeft(area.left() + nameWidth + gap);
    }
    painter.setFont(detailLetters);
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, shownDetail);
}
