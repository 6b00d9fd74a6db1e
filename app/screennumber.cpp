// SPDX-License-Identifier: GPL-3.0-or-later
#include "screennumber.h"

int screenNumberFor(int x, bool maximized, const QVector<QRect> &availableAreas)
{
    if (availableAreas.size() <= 1)
        return 0;

    for (int i = 0; i < availableAreas.size(); ++i) {
        const QRect &area = availableAreas.at(i);
        const int right = area.x() + area.width();
        // A maximized window's frame sticks out up to 8 pixels to the left of
        // its screen, so its x may lie on the screen before.
        if (maximized ? right > x + 8 : x < right)
            return i;
    }
    return 0;
}
