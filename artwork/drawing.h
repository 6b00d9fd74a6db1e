// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>
#include <QVector>

namespace Artwork {

// Every legend is set in this family; a silent fallback to another font would
// change every picture, so the program refuses to draw without it.
QFont legendFont(int pixelSize, bool bold);

QImage brushedMetal(int width, int height);

struct Panel
{
    QImage offline;
    QImage online;
    // The title band as both show it, but without the product's name.
    QImage band;
};
Panel panel();

enum class FrameColor
{
    Red,
    Green,
    Grey
};
QImage moduleFrame(int number, FrameColor color);

struct Signal
{
    QString name;
    QString legend;
    QColor lit;
};
QVector<Signal> signalList();
QImage signalLamp(const Signal &signal, bool active);

QImage settingsGear();
QImage aboutLogo();
// Drawn at the size asked for, so that the small theme sizes stay sharper
// than a scaled-down 256 pixel bitmap would.
QImage windowIcon(int size = 256);

} // namespace Artwork
