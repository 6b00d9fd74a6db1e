// SPDX-License-Identifier: GPL-3.0-or-later
#include "pointerhider.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QWindow>

PointerHider::PointerHider(QObject *parent, int restMs) : QObject(parent)
{
    rest.setSingleShot(true);
    rest.setInterval(restMs);
    connect(&rest, &QTimer::timeout, this, &PointerHider::hide);
    // On the application, not on one window: the pointer also rests over the
    // settings dialog. Motion reaches the window objects whether or not any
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
    QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
}

void PointerHider::show()
{
    if (!hidden)
        return;
    hidden = false;
    QGuiApplication::restoreOverrideCursor();
}
