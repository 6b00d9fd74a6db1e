// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>

#include <functional>

class QPainter;
class QWidget;

// From 64 pixels up the raster painter no longer copies glyphs from its glyph
// cache but fills each one's outline anew at every paint, about a millisecond
// a line at 4K. A picture keeps what one drawing of such a text drew: drawn
// once by the painter's own text drawing into a transparent image, cut down
// to the pixels it touched, and copied from then on.
//
// The picture knows only the pixel ratio it was drawn at; its owner clears it
// whenever anything else the drawing depends on changes.
class ZELTextPicture
{
public:
    // Whether text in the painter's font is filled as paths where it paints.
    static bool filledAsPaths(const QPainter &painter);
    // The painter's scale to device pixels: the screen's pixel ratio, or that
    // of an image the widget is rendered into. 0 where a widget pixel does not
    // begin on a whole device pixel (a fractional ratio, a rotation), as an
    // image placed there would be resampled.
    static qreal deviceScale(const QPainter &painter);

    // Draws what `draw` draws within `area` of the widget, from the picture,
    // drawn first if there is none yet for the painter's pixel ratio. False,
    // with nothing drawn, where an image would not draw the text exactly in
    // place (a fractional ratio, a resolution the image cannot take): the
    // caller then draws it as it is.
    bool paint(QPainter &painter, const QWidget *widget, const QRect &area,
               const std::function<void(QPainter &)> &draw);
    // Whenever the text or the look changes, which a badge's marks do at
    // the frames' pace.
    void clear()
    {
        ink = QImage();
        at = QPoint();
        ratio = 0;
        recorded = false;
    }

    // What is held, for tests: the image and where it lies in the widget.
    const QImage &image() const { return ink; }
    QPoint position() const { return at; }

private:
    bool record(const QPainter &painter, const QWidget *widget, const QRect &area,
                const std::function<void(QPainter &)> &draw);

    QImage ink;
    QPoint at;
    qreal ratio = 0;
    bool recorded = false;
};
