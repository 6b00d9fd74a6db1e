// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <utility>
#include <vector>

class QPainter;
class QWidget;
class ZELAnalogClock;
class ZELDigitalClock;
class ZELPPMMeter;

// The window's artwork and the texture around it, scaled to the window, with
// every widget of the form placed and lettered on the scaled artwork as on
// the design. The window hands it its resizes and paints it beneath the
// widgets; the rescale itself waits for the next paint.
class Backdrop : public QObject
{
    Q_OBJECT

public:
    // Widgets whose letters share one size at the design size, in the font
    // of the first of them.
    struct Letters
    {
        std::vector<QWidget *> widgets;
        int designPointSize = 0;
    };
    struct Parts
    {
        // Each at its design place when the backdrop is made.
        std::vector<QWidget *> placed;
        std::vector<Letters> letters;
        ZELDigitalClock *digitalClock = nullptr;
        int timePointSize = 0;
        int datePointSize = 0;
        // Their bars follow their new height at once.
        std::vector<ZELPPMMeter *> meters;
        // Opaque over its piece of the artwork, which it is given.
        ZELAnalogClock *analogClock = nullptr;
    };

    Backdrop(QWidget *window, Parts parts);

    // The artwork's file; the next paint rescales to it.
    void setArtwork(const QString &file);
    QString artwork() const { return artworkFile; }
    // The texture beside an artwork of other proportions than the window's.
    void setTexture(const QString &file);

    // From the window's resizeEvent and paintEvent.
    void resized(QSize size);
    void paint(QPainter &painter);

    // Whether the next paint rescales: after a resize or a new artwork, and
    // until an artwork could be read.
    bool rescalePending() const { return stale; }
    const QPixmap &scaledArtwork() const { return scaledBackground; }
    // Where each placed widget stood at the design size, in the parts' order.
    const std::vector<QRect> &designRects() const { return designPlaces; }

private:
    void rescale();
    void paintArtwork(QPainter &painter) const;

    QWidget *window;
    Parts parts;
    std::vector<QRect> designPlaces;
    QSize windowSize;

    // The artwork and the texture are read from their files at each rescale
    // and dropped after it: kept unscaled they would hold 4.9 MB between
    // rescales, which happen only on a resize, a new artwork or a new screen.
    QString artworkFile;
    QString fillFile;
    QPixmap scaledBackground;
    QPixmap scaledBackgroundFill;
    // Beside an opaque artwork only the margins of the texture ever show:
    // scaledBackgroundFill then stays empty and only these pieces of it are
    // kept, each with its place in the window (the whole texture would cost
    // 8 MB at 1920 x 1080 and 33 MB at 3840 x 2160).
    std::vector<std::pair<QPoint, QPixmap>> scaledFillMargins;
    // The window size the texture was last scaled to; empty if it never was.
    QSize scaledFillSize;
    bool stale = false;
};
