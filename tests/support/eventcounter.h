// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

// Counts the events of one type that reach an object; paints by default, to
// see which changes schedule a repaint and that others schedule none. It
// counts what is delivered, unlike QWidget::grab(), which paints on demand
// whether or not anything asked for it.
class EventCounter : public QObject
{
public:
    explicit EventCounter(QObject *target, QEvent::Type type = QEvent::Paint)
        : QObject(target), type(type)
    {
        target->installEventFilter(this);
    }

    // Delivers what is pending (posted events, the windows' update
    // requests), then returns and clears the count. What was not asked for
    // before the call does not come later either: take() == 0 shows that
    // nothing was scheduled, without a wait.
    int take()
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        const int n = counted;
        counted = 0;
        return n;
    }

    // Events so far, for QTRY_ checks while the event loop runs.
    int seen() const { return counted; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == type)
            ++counted;
        return false;
    }

private:
    QEvent::Type type;
    int counted = 0;
};
