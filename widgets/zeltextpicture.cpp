// SPDX-License-Identifier: GPL-3.0-or-later
#include "zeltextpicture.h"

#include <QPainter>
#include <QWidget>

#include <cmath>

// Keeps a text drawing as an image and replays it. A paint call compares the painter's current
// scale with the recorded one and has the drawing callback run again only when they differ or
// nothing is recorded. Recording renders into a transparent image, crops it to the touched pixels
// and stores it with its widget position. Any refusal comes before the callback runs, so the
// caller can still draw directly.
bool ZELTextPicture::filledAsPaths(const QPainter &painter)
{
    // The raster engine's own limit for its glyph cache, in device pixels.
    const qreal pixels = painter.fontInfo().pixelSize();
    // The determinant scales area, hence the squares: 32 pixels at ratio 2 gives 1024 * 4 = 4096,
    // just at the limit.
    return pixels * pixels * std::abs(painter.deviceTransform().determinant()) >= 64 * 64;
}

qreal ZELTextPicture::deviceScale(const QPainter &painter)
{
    const QTransform t = painter.deviceTransform();
    const qreal s = t.m11();
    const auto whole = [](qreal v) { return std::abs(v - std::round(v)) < 1e-9; };
    // Equal negative scales pass here; record() turns them away with its test for less than 1.
    if (t.type() > QTransform::TxScale || s != t.m22() || !whole(s) || !whole(t.dx()) ||
        !whole(t.dy()))
        return 0;
    return s;
}

bool ZELTextPicture::record(const QPainter &painter, const QWidget *widget, const QRect &area,
                            const std::function<void(QPainter &)> &draw)
{
    clear();
    const qreal r = deviceScale(painter);
    const int whole = int(r);
    if (whole < 1 || area.isEmpty())
        return false;

    QImage pixels(area.size() * whole, QImage::Format_ARGB32_Premultiplied);
    pixels.setDevicePixelRatio(whole);
    // At the widget's resolution, for fonts given in points.
    pixels.setDotsPerMeterX(qRound(widget->logicalDpiX() / 0.0254));
    pixels.setDotsPerMeterY(qRound(widget->logicalDpiY() / 0.0254));
    // Dots per metre are whole numbers, so the resolution may not survive the round trip.
    if (pixels.logicalDpiX() != widget->logicalDpiX() ||
        pixels.logicalDpiY() != widget->logicalDpiY())
        return false;
    pixels.fill(Qt::transparent);
    {
        QPainter strokes(&pixels);
        strokes.setRenderHints(painter.renderHints());
        strokes.translate(-area.topLeft());
        draw(strokes);
    }

    // Only the pixels the drawing touched are kept, in whole widget pixels so
    // that the image lands on whole device pixels again.
    int top = pixels.height(), bottom = -1, left = pixels.width(), right = -1;
    for (int y = 0; y < pixels.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            if (line[x] == 0)
                continue;
            top = std::min(top, y);
            bottom = y;
            left = std::min(left, x);
            right = std::max(right, x);
        }
    }
    ratio = r;
    // A blank drawing counts as recorded too, with a null image, so it is not repeated at each
    // paint.
    recorded = true;
    if (bottom < 0)
        return true;
    // At ratio 2, touched columns 3 to 6 become widget pixels 1 to 3, and columns 2 to 7 are
    // copied.
    const QRect touched(QPoint(left / whole, top / whole), QPoint(right / whole, bottom / whole));
    ink = pixels.copy(QRect(touched.topLeft() * whole, touched.size() * whole));
    ink.setDevicePixelRatio(whole);
    at = area.topLeft() + touched.topLeft();
    return true;
}

bool ZELTextPicture::paint(QPainter &painter, const QWidget *widget, const QRect &area,
                           const std::function<void(QPainter &)> &draw)
{
    if ((!recorded || deviceScale(painter) != ratio) && !record(painter, widget, area, draw))
        return false;
    if (!ink.isNull())
        painter.drawImage(at, ink);
    return true;
}
