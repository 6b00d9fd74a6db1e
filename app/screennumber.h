// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>
#include <QVector>

// The number of the screen a window at horizontal position x (frame included)
// stands on, given the screens' available areas in index order.
int screenNumberFor(int x, bool maximized, const QVector<QRect> &availableAreas);
