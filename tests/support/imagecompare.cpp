// SPDX-License-Identifier: GPL-3.0-or-later
#include "imagecompare.h"

#include <algorithm>
#include <cstdlib>

namespace TestSupport {

namespace {

// A colour channel counts as much as it shows over a dark background: what
// differs in a nearly transparent pixel is scaled down by its alpha, as it
// is when the picture is drawn. Without that, a one-level difference of an
// edge pixel with little coverage could read as tens of levels.
int difference(QRgb a, QRgb b)
{
    const int alphaA = qAlpha(a);
    const int alphaB = qAlpha(b);
    const int d =
        std::max({std::abs(alphaA - alphaB) * 255, std::abs(qRed(a) * alphaA - qRed(b) * alphaB),
                  std::abs(qGreen(a) * alphaA - qGreen(b) * alphaB),
                  std::abs(qBlue(a) * alphaA - qBlue(b) * alphaB)});
    return (d + 254) / 255;
}

} // namespace

QString ImageDifference::describe() const
{
    if (!sameSize)
        return QStringLiteral("the sizes differ");
    return QStringLiteral(
               "%1 pixels differ, by up to %2 levels (at %3,%4); %5 beyond the tolerance")
        .arg(differing)
        .arg(maxChannel)
        .arg(worst.x())
        .arg(worst.y())
        .arg(beyondTolerance);
}

ImageDifference compareImages(const QImage &actual, const QImage &expected, int tolerance)
{
    ImageDifference result;
    if (actual.size() != expected.size() || actual.isNull()) {
        result.sameSize = false;
        return result;
    }
    const QImage a = actual.convertToFormat(QImage::Format_ARGB32);
    const QImage b = expected.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < a.height(); ++y) {
        const QRgb *rowA = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const QRgb *rowB = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            if (rowA[x] == rowB[x] || (qAlpha(rowA[x]) == 0 && qAlpha(rowB[x]) == 0))
                continue;
            const int d = difference(rowA[x], rowB[x]);
            ++result.differing;
            if (d > tolerance)
                ++result.beyondTolerance;
            if (d > result.maxChannel) {
                result.maxChannel = d;
                result.worst = QPoint(x, y);
            }
        }
    }
    return result;
}

} // namespace TestSupport
