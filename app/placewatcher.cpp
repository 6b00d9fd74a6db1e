// SPDX-License-Identifier: GPL-3.0-or-later
#include "placewatcher.h"

#include <QEvent>
#include <QWidget>

PlaceWatcher::PlaceWatcher(QWidget *window, int quietMs) : QObject(window), window(window)
{
    quiet.setSingleShot(true);
    quiet.setInterval(quietMs);
    connect(&quiet, &QTimer::timeout, this, &PlaceWatcher::settled);
    window->installEventFilter(this);
}

bool PlaceWatcher::eventFilter(QObject *watched, QEvent *event)
{
    // The events that show() sends before the window is visible only repeat
    // the place it was given; they are no change of the user's.
    if (watched == window && window->isVisible() &&
        (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        quiet.start();
    return false;
}
