// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QPoint>
#include <QString>

namespace TestSupport {

// QPainter's antialiased edges come out a little differently from one CPU to
// the next (the coverage of an edge pixel is rounded on paths we do not
// control), by up to 1 % of a channel. Pictures drawn on another machine, the
// committed ones included, are compared with this many levels per channel of
// slack. A real change moves far more: an edge shifted by one pixel or a
// wrong colour changes pixels by tens of levels, a missing legend by more.
constexpr int crossMachineTolerance = 4;

struct ImageDifference
{
    bool sameSize = true;
    int differing = 0;       // pixels that differ at all
    int beyondTolerance = 0; // pixels with a channel further off than allowed
    int maxChannel = 0;      // the largest difference of one channel, in levels
    QPoint worst;            // where that largest difference is

    bool withinTolerance() const { return sameSize && beyondTolerance == 0; }
    QString describe() const;
};

// Compares the four channels of each pixel; the colour of a pixel that is
// fully transparent in both plays no part.
ImageDifference compareImages(const QImage &actual, const QImage &expected,
                              int tolerance = crossMachineTolerance);

} // namespace TestSupport
