// SPDX-License-Identifier: GPL-3.0-or-later
#include "backdrop.h"

#include "zelanalogclock.h"
#include "zeldigitalclock.h"
#include "zelppmmeter.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QWidget>

namespace {

const int designWidth = 986;
const int designHeight = 650;

// Where the scaled artwork lands: centred, margins truncated toward zero.
QRect artworkPlace(QSize window, QSize artwork)
{
    return QRect(
        QPoint((window.width() - artwork.width()) / 2, (window.height() - artwork.height()) / 2),
        artwork);
}

} // namespace

Backdrop::Backdrop(QWidget *window, Parts parts)
    : QObject(window), window(window), parts(std::move(parts))
{
    for (const QWidget *widget : this->parts.placed)
        designPlaces.push_back(widget->geometry());
}

void Backdrop::setArtwork(const QString &file)
{
    artworkFile = file;
    stale = true;
}

void Backdrop::setTexture(const QString &file)
{
    fillFile = file;
    stale = true;
}

// Geometry is left alone here on purpose: a resize is usually followed by
// more of them while the user drags, and scaling two full-window images per
// event would make the drag stutter. The paint that follows does the work once.
void Backdrop::resized(QSize size)
{
    windowSize = size;
    stale = true;
}

void Backdrop::paint(QPainter &painter)
{
    if (stale)
        rescale();
    paintArtwork(painter);
}

void Backdrop::paintArtwork(QPainter &painter) const
{
    // Before the first rescale, or if the texture did not load, the plain
    // window background, as the toolkit would have drawn it.
    if (!QRect(QPoint(0, 0), scaledFillSize).contains(window->rect()))
        painter.fillRect(window->rect(), window->palette().window());
    if (!scaledBackgroundFill.isNull())
        painter.drawPixmap(0, 0, scaledBackgroundFill);
    for (const auto &margin : scaledFillMargins)
        painter.drawPixmap(margin.first, margin.second);
    painter.drawPixmap(artworkPlace(windowSize, scaledBackground.size()).topLeft(),
                       scaledBackground);
}

void Backdrop::rescale()
{
    const int w = windowSize.width();
    const int h = windowSize.height();
    // Before the first resize event there is no size to scale to; wait for it.
    if (w <= 0 || h <= 0)
        return;
    // Read as images, not as pixmaps from a file: those the toolkit would keep
    // in its pixmap cache, the whole point of not keeping them here. Without
    // the artwork the layout waits, as there is nothing to fit it to.
    QPixmap background = QPixmap::fromImage(QImage(artworkFile));
    if (background.isNull())
        return;

    // The old images go first, and the texture is cut down to its margins
    // before the artwork is scaled, so a resize never holds two sets at once.
    // The clock shares the scaled artwork.
    parts.analogClock->setBackdrop(QPixmap());
    scaledBackground = QPixmap();
    scaledBackgroundFill = QPixmap();
    scaledFillMargins.clear();
    {
        const QPixmap fill =
            QPixmap::fromImage(QImage(fillFile))
                .scaled(windowSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        scaledFillSize = fill.isNull() ? QSize() : windowSize;
        // Every clock tick and every moving child repaints the window beneath
        // it; an opaque artwork hides the texture, so only its margins are
        // kept and drawn rather than the whole of it blended in and painted over.
        if (background.hasAlphaChannel()) {
            scaledBackgroundFill = fill;
        } else if (!fill.isNull()) {
            const QSize artwork = background.size().scaled(windowSize, Qt::KeepAspectRatio);
            const QRegion margins =
                QRegion(fill.rect()).subtracted(artworkPlace(windowSize, artwork));
            for (const QRect &margin : margins)
                scaledFillMargins.emplace_back(margin.topLeft(), fill.copy(margin));
        }
    }
    scaledBackground = background.scaled(windowSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    background = QPixmap();

    // Single precision throughout, and S truncated the way the image scaling
    // truncates it, so the widgets land on the artwork's printed marks.
    float scaleFactor;
    int left = 0;
    int top = 0;
    const float ratio = float(w) / float(h);
    if (double(ratio) > double(designWidth) / designHeight) {
        const int s = h * designWidth / designHeight;
        scaleFactor = (float(h) / 650.0f + float(s) / 986.0f) * 0.5f;
        left = (w - s) / 2;
    } else {
        const int s = w * designHeight / designWidth;
        scaleFactor = (float(s) / 650.0f + float(w) / 986.0f) * 0.5f;
        top = (h - s) / 2;
    }
    const auto t = [scaleFactor](int v) { return int(float(v) * scaleFactor); };

    for (size_t i = 0; i < parts.placed.size(); ++i) {
        const QRect &r = designPlaces[i];
        parts.placed[i]->setGeometry(left + t(r.x()), top + t(r.y()), t(r.width()), t(r.height()));
    }

    for (const Letters &letters : parts.letters) {
        QFont font = letters.widgets.front()->font();
        font.setPointSize(t(letters.designPointSize));
        for (QWidget *widget : letters.widgets)
            widget->setFont(font);
    }

    ZELDigitalClock *digital = parts.digitalClock;
    QFont time = digital->getTimeDisplayFont();
    time.setPointSize(t(parts.timePointSize));
    digital->setTimeDisplayFont(time);
    QFont date = digital->getDateDisplayFont();
    date.setPointSize(t(parts.datePointSize));
    digital->setDateDisplayFont(date);

    for (ZELPPMMeter *meter : parts.meters)
        meter->CalculateMeter();

    // The clock repaints every second; with its piece of the artwork it
    // covers its pixels itself, and the window is not drawn again beneath it.
    // An opaque artwork beneath the whole clock is shared with it as it is;
    // only otherwise does the clock get a picture of its own.
    ZELAnalogClock *clock = parts.analogClock;
    const QRect piece(clock->mapTo(window, QPoint()) -
                          artworkPlace(windowSize, scaledBackground.size()).topLeft(),
                      clock->size());
    if (!scaledBackground.hasAlphaChannel() && scaledBackground.rect().contains(piece)) {
        clock->setBackdrop(scaledBackground, piece.topLeft());
    } else {
        const qreal pixelRatio = window->devicePixelRatioF();
        QPixmap beneath(clock->size() * pixelRatio);
        beneath.setDevicePixelRatio(pixelRatio);
        {
            QPainter painter(&beneath);
            painter.translate(-clock->mapTo(window, QPoint()));
            paintArtwork(painter);
        }
        clock->setBackdrop(beneath);
    }

    stale = false;
    window->update();
}
