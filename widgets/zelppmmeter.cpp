// SPDX-License-Identifier: GPL-3.0-or-later
#include "zelppmmeter.h"

#include "zeldin.h"

#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

ZELPPMMeter::ZELPPMMeter(QWidget *parent)
    : QWidget(parent), dBPosition(-50.0), previousBarHeight(0), barHeight(0), zeroHeight(0),
      MindBPosition(-50.0), MaxdBPosition(5.0), SilenceDetectionEnable(false),
      SilenceDetectiondBPosition(-50.0), ReleasePerSecond(18.0), DINCurve(true),
      GradientBackground(true), GradientForground(false), MaxColor(255, 0, 0, 255),
      MinColor(0, 255, 0, 255), MaxBackgroundColor(64, 0, 0, 255),
      MinBackgroundColor(0, 64, 0, 255), dinLow(ZEL::dinValue(-50.0)),
      dinSpan(ZEL::dinValue(5.0) - ZEL::dinValue(-50.0)), dbSpan(55.0), silenceHeight(0)
{
    loadBackgroundImage();
    setAttribute(Qt::WA_OpaquePaintEvent);
    setWindowTitle(tr("PPM Meter"));
    resize(16, 200);
}

ZELPPMMeter::~ZELPPMMeter() = default;

void ZELPPMMeter::setdBPosition(double_db NewdBPosition)
{
    dBPosition = NewdBPosition;
    update();
}

void ZELPPMMeter::setMindBPosition(double db)
{
    if (db != MindBPosition) {
        MindBPosition = db;
        updateRange();
        update();
    }
}

void ZELPPMMeter::setMaxdBPosition(double db)
{
    if (db != MaxdBPosition) {
        MaxdBPosition = db;
        updateRange();
        update();
    }
}

void ZELPPMMeter::updateRange()
{
    dinLow = ZEL::dinValue(MindBPosition);
    dinSpan = ZEL::dinValue(MaxdBPosition) - dinLow;
    dbSpan = MaxdBPosition - MindBPosition;
    updateSilenceHeight();
}

// The threshold line follows the DIN curve whatever DINCurve says, and is not
// clamped: the console may set a threshold outside the meter's range.
void ZELPPMMeter::updateSilenceHeight()
{
    silenceHeight = ZEL::dinHeight(SilenceDetectiondBPosition, dinLow, dinSpan, height());
}

void ZELPPMMeter::setReleasePerSecond(double value)
{
    if (value != ReleasePerSecond)
        ReleasePerSecond = value;
}

void ZELPPMMeter::setDINCurve(bool on)
{
    if (on != DINCurve) {
        DINCurve = on;
        update();
    }
}

void ZELPPMMeter::setGradientBackground(bool on)
{
    if (on != GradientBackground) {
        GradientBackground = on;
        dropLayers();
        update();
    }
}

void ZELPPMMeter::setGradientForground(bool on)
{
    if (on != GradientForground) {
        GradientForground = on;
        dropLayers();
        update();
    }
}

void ZELPPMMeter::setMaxColor(const QColor &color)
{
    MaxColor = color;
    dropLayers();
    update();
}

void ZELPPMMeter::setMinColor(const QColor &color)
{
    MinColor = color;
    dropLayers();
    update();
}

void ZELPPMMeter::setMaxBackgroundColor(const QColor &color)
{
    MaxBackgroundColor = color;
    dropLayers();
    update();
}

void ZELPPMMeter::setMinBackgroundColor(const QColor &color)
{
    MinBackgroundColor = color;
    dropLayers();
    update();
}

void ZELPPMMeter::setSkinEnvironmentVariable(const QString &name)
{
    if (name != SkinEnvironmentVariable) {
        SkinEnvironmentVariable = name;
        loadBackgroundImage();
        dropLayers();
        update();
    }
}

void ZELPPMMeter::setPPMMeterBackgroundFileName(const QString &fileName)
{
    if (fileName != PPMMeterBackgroundFileName) {
        PPMMeterBackgroundFileName = fileName;
        loadBackgroundImage();
        dropLayers();
        update();
    }
}

void ZELPPMMeter::setSilenceDetectionEnable(bool on)
{
    if (on != SilenceDetectionEnable)
        SilenceDetectionEnable = on;
}

void ZELPPMMeter::setSilenceDetectiondBPosition(double db)
{
    if (db != SilenceDetectiondBPosition) {
        SilenceDetectiondBPosition = db;
        updateSilenceHeight();
    }
}

void ZELPPMMeter::loadBackgroundImage()
{
    const QString folder =
        QString::fromUtf8(qgetenv(SkinEnvironmentVariable.toLatin1().constData()));
    if (!backgroundImage.load(folder + QLatin1Char('/') + PPMMeterBackgroundFileName))
        backgroundImage = QImage();
}

bool ZELPPMMeter::CalculateMeter()
{
    const ZEL::BarScale scale = barScale();
    dBPosition = scale.clamped(dBPosition);

    const double h = height();
    barHeight = scale.heightInRange(dBPosition);
    if (!(MaxdBPosition > MindBPosition))
        zeroHeight = 0;
    else if (DINCurve)
        zeroHeight = ZEL::truncPixels(((1.0 - dinLow) * h) / dinSpan);
    else
        zeroHeight = ZEL::truncPixels(std::trunc(-MindBPosition * h) / dbSpan);
    updatePeakHoldHeight();

    if (barHeight == previousBarHeight)
        return false;
    previousBarHeight = barHeight;
    return true;
}

namespace {

// Thin, but two rows at the least, so that it shows on a small meter.
int peakHoldThickness(int h)
{
    return std::max(2, h / 200);
}

} // namespace

void ZELPPMMeter::updatePeakHoldHeight()
{
    if (!(peakHoldLevel > MindBPosition)) {
        peakHoldHeight = 0;
        return;
    }
    peakHoldHeight = std::max(barScale().heightInRange(std::min(peakHoldLevel, MaxdBPosition)),
                              peakHoldThickness(height()));
}

QRect ZELPPMMeter::peakHoldRows() const
{
    if (peakHoldHeight <= 0)
        return QRect();
    return QRect(0, height() - peakHoldHeight, width(), peakHoldThickness(height()));
}

void ZELPPMMeter::setPeakHoldLevel(double db)
{
    if (std::isnan(db))
        db = MindBPosition;
    if (db == peakHoldLevel)
        return;
    peakHoldLevel = db;
    const QRect before = peakHoldRows();
    updatePeakHoldHeight();
    const QRect after = peakHoldRows();
    // The mark falls a row at a time: the two strips mostly overlap, and one
    // repaint of both rows beats two of one.
    if (before != after)
        rowsChanged(before.united(after));
}

bool ZELPPMMeter::showLevel(double db)
{
    const int before = barHeight;
    dBPosition = db;
    if (!CalculateMeter())
        return false;
    rowsChanged(changedRows(before, barHeight));
    return true;
}

void ZELPPMMeter::rowsChanged(const QRect &rows)
{
    if (collecting)
        collected += rows;
    else
        update(rows);
}

void ZELPPMMeter::beginCollecting()
{
    collecting = true;
}

QRegion ZELPPMMeter::endCollecting()
{
    collecting = false;
    QRegion rows;
    std::swap(rows, collected);
    return rows;
}

// The rows each fill covers at a bar height, clamped to the widget. A fill
// that is absent keeps a fixed top, so that the rows between two tops are
// exactly the rows that fill gains or loses.
int ZELPPMMeter::fills(int bar, Fill (&out)[maxFills]) const
{
    const int h = height();
    const int half = static_cast<int>(h * 0.5 + 0.5);
    const auto clamped = [h](int top, int bottom) {
        return Fill{std::clamp(top, 0, h), std::clamp(bottom, -1, h - 1)};
    };
    if (!(MaxdBPosition > MindBPosition) || bar <= 0) {
        // No bar at all; the tops still follow the shapes below, for
        // changedRows() between no bar and some bar.
        bar = 0;
    }
    if (GradientForground) {
        // The solid part reaches two rows above the middle; the gradient
        // starts at 2 * half - bar, which on an odd height is one row below
        // h - bar, and is painted over the solid part where both cover a row.
        out[0] = clamped(h - std::min(bar, half + 2), h - 1);
        out[1] = clamped(bar > half ? 2 * half - bar : half, half - 1);
    } else {
        out[0] = clamped(h - std::min(bar, zeroHeight), h - 1);
        out[1] = clamped(h - std::max(bar, zeroHeight), h - zeroHeight - 1);
    }
    return maxFills;
}

QRect ZELPPMMeter::changedRows(int fromHeight, int toHeight) const
{
    if (fromHeight == toHeight)
        return QRect();
    Fill a[maxFills];
    Fill b[maxFills];
    fills(fromHeight, a);
    fills(toHeight, b);
    int first = height();
    int last = -1;
    for (int i = 0; i < maxFills; ++i) {
        if (a[i].top == b[i].top)
            continue;
        first = std::min(first, std::min(a[i].top, b[i].top));
        last = std::max(last, std::max(a[i].top, b[i].top) - 1);
    }
    if (last < first)
        return QRect();
    return QRect(0, first, width(), last - first + 1);
}

void ZELPPMMeter::paintBackground(QPainter &painter) const
{
    const int h = height();
    const int half = static_cast<int>(h * 0.5 + 0.5);
    const auto fill = [&](int first, int last, const QBrush &brush) {
        if (last >= first)
            painter.fillRect(QRect(0, first, width(), last - first + 1), brush);
    };
    if (!backgroundImage.isNull())
        painter.drawImage(QPoint(0, 0), backgroundImage);
    // Both gradients hold their Min colour from the middle row down and reach
    // their Max colour at the top edge.
    if (GradientBackground) {
        QLinearGradient gradient(0, half, 0, 0);
        gradient.setColorAt(0, MinBackgroundColor);
        gradient.setColorAt(1, MaxBackgroundColor);
        fill(half, 2 * half - 1, MinBackgroundColor);
        fill(0, half - 1, gradient);
    } else {
        fill(h - zeroHeight, h - 1, MinBackgroundColor);
        fill(0, h - zeroHeight - 1, MaxBackgroundColor);
    }
}

void ZELPPMMeter::paintFill(QPainter &painter, int index) const
{
    const QRect all = rect();
    if (GradientForground && index == 1) {
        QLinearGradient gradient(0, static_cast<int>(height() * 0.5 + 0.5), 0, 0);
        gradient.setColorAt(0, MinColor);
        gradient.setColorAt(1, MaxColor);
        painter.fillRect(all, gradient);
    } else {
        painter.fillRect(all, index == 0 ? MinColor : MaxColor);
    }
}

// A layer is the whole widget with the background and the fills of `mask`
// painted over every row in paint order, so any row of the bar is a copy of
// the same row of one layer.
const QImage &ZELPPMMeter::layer(int mask)
{
    const qreal dpr = devicePixelRatioF();
    if (!GradientBackground && layerZeroHeight != zeroHeight)
        dropLayers();
    QImage &image = layers[mask];
    if (!image.isNull() && image.devicePixelRatioF() == dpr)
        return image;
    image = QImage(size() * dpr, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    layerZeroHeight = zeroHeight;
    // Every fill is a whole-pixel rectangle, which antialiasing would leave
    // exactly as it is, only through the rasterizer's slow path.
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    paintBackground(painter);
    for (int i = 0; i < maxFills; ++i) {
        if (mask & (1 << i))
            paintFill(painter, i);
    }
    return image;
}

void ZELPPMMeter::dropLayers()
{
    for (QImage &image : layers)
        image = QImage();
}

void ZELPPMMeter::resizeEvent(QResizeEvent *event)
{
    dropLayers();
    // The bar waits for the next CalculateMeter(), which the meter bridge
    // runs at every tick; the line has no such tick in any other host.
    updateSilenceHeight();
    QWidget::resizeEvent(event);
}

void ZELPPMMeter::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    paintRows(painter, event->region());
}

// Splits the rows of a region where a fill begins or ends and hands each
// piece, clipped to the widget, to piece(rect, mask): its pixels are those
// of the layer of the fills in mask.
template <typename Piece> void ZELPPMMeter::forEachPiece(const QRegion &region, Piece piece) const
{
    Fill bar[maxFills];
    fills(barHeight, bar);

    for (const QRect &rows : region) {
        const QRect exposed = rows & rect();
        if (exposed.isEmpty())
            continue;
        const int top = exposed.top();
        const int end = exposed.bottom() + 1;
        std::array<int, 2 + 2 * maxFills> edges;
        edges.fill(end);
        edges[0] = top;
        for (int f = 0; f < maxFills; ++f) {
            if (bar[f].bottom >= bar[f].top) {
                edges[2 + 2 * f] = std::clamp(bar[f].top, top, end);
                edges[3 + 2 * f] = std::clamp(bar[f].bottom + 1, top, end);
            }
        }
        std::sort(edges.begin(), edges.end());
        for (size_t i = 0; i + 1 < edges.size(); ++i) {
            const int from = edges[i];
            const int to = edges[i + 1];
            if (to <= from)
                continue;
            int mask = 0;
            for (int f = 0; f < maxFills; ++f) {
                if (from >= bar[f].top && from <= bar[f].bottom)
                    mask |= 1 << f;
            }
            piece(QRect(exposed.left(), from, exposed.width(), to - from), mask);
        }
    }
}

void ZELPPMMeter::paintRows(QPainter &painter, const QRegion &region)
{
    const qreal dpr = devicePixelRatioF();
    forEachPiece(region, [&](const QRect &target, int mask) {
        const QRectF source(target.x() * dpr, target.y() * dpr, target.width() * dpr,
                            target.height() * dpr);
        painter.drawImage(target, layer(mask), source);
    });

    const QRect hold = peakHoldRows();
    for (const QRect &exposed : region) {
        const QRect rows = hold & exposed;
        if (!rows.isEmpty())
            painter.fillRect(rows, QColor(255, 255, 255));
    }

    // The line is three pixels wide and antialiased; a strip of the bar away
    // from it would only clip it all away, at the price of a stroke. Blended
    // twice over the same pixels it would come out darker at its edges, so
    // it never leaves the region, also where no paint event clips it.
    const int y = height() - silenceHeight;
    if (SilenceDetectionEnable && region.intersects(QRect(0, y - 3, width(), 7))) {
        painter.save();
        painter.setClipRegion(region, Qt::IntersectClip);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(
            QPen(QBrush(QColor(255, 0, 0)), 3.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.drawLine(0, y, width(), y);
        painter.restore();
    }
}

bool ZELPPMMeter::copyRows(QImage &image, const QPoint &at, const QRegion &region)
{
    // The layers are premultiplied ARGB; where the background is opaque
    // every pixel of them is, and its bytes are those of the same colour in
    // either 32-bit format.
    const int y = height() - silenceHeight;
    if (devicePixelRatioF() != 1.0 || image.devicePixelRatioF() != 1.0 ||
        (image.format() != QImage::Format_RGB32 &&
         image.format() != QImage::Format_ARGB32_Premultiplied) ||
        MinBackgroundColor.alpha() != 255 || MaxBackgroundColor.alpha() != 255 ||
        !image.rect().contains(QRect(at, size())) ||
        (SilenceDetectionEnable && region.intersects(QRect(0, y - 3, width(), 7))))
        return false;
    forEachPiece(region, [&](const QRect &target, int mask) {
        const QImage &from = layer(mask);
        const size_t bytes = size_t(target.width()) * 4;
        for (int row = target.top(); row <= target.bottom(); ++row) {
            std::memcpy(image.scanLine(at.y() + row) + size_t(at.x() + target.x()) * 4,
                        from.constScanLine(row) + size_t(target.x()) * 4, bytes);
        }
    });
    const QRect hold = peakHoldRows();
    for (const QRect &rows : region) {
        const QRect mark = hold & rows & rect();
        for (int row = mark.top(); row <= mark.bottom(); ++row) {
            auto *pixel = reinterpret_cast<QRgb *>(image.scanLine(at.y() + row)) + at.x();
            std::fill(pixel + mark.left(), pixel + mark.right() + 1, qRgb(255, 255, 255));
        }
    }
    return true;
}
