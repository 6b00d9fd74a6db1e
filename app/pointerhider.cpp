// SPDX-License-Identifier: GPL-3.0-or-later
#include "pointerhider.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

PointerHider::PointerHider(QWidget *window, int restMs) : QObject(window), window(window)
{
    rest.setSingleShot(true);
    rest.setInterval(restMs);
    connect(&rest, &QTimer::timeout, this, &PointerHider::hide);
    // On the application, not on the one window: motion over the settings
    // dialog is motion too. It reaches the window objects whether or not any
    // widget tracks the mouse.
    qApp->installEventFilter(this);
    rest.start();
}

PointerHider::~PointerHider()
{
    show();
}

bool PointerHider::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
    case QEvent::TabletMove:
    case QEvent::TouchBegin:
        // Each event also passes the widget it is meant for; the window's
        // copy is enough.
        if (watched->isWindowType()) {
            show();
            rest.start();
        }
        break;
    default:
        break;
    }
    return false;
}

void PointerHider::hide()
{
    if (hidden)
        return;
    hidden = true;
    // The window's cursor, not the application's override: that one would
    // blank the pointer over every window, the open dialog included.
    if (window)
        window->setCursor(Qt::BlankCursor);
}

void PointerHider::show()
{
    if (!hidden)
        return;
    hidden = false;
    if (window)
        window->unsetCursor();
}
