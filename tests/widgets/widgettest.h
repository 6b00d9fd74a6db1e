// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QFont>
#include <QImage>
#include <QVariant>
#include <QWidget>

#include "zelclocksource.h"

// Counts the paint events a widget receives, to observe which setters
// schedule a repaint.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *widget) : QObject(widget) { widget->installEventFilter(this); }

    // Delivers the pending update requests, then returns and clears the count.
    int take()
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        const int n = count;
        count = 0;
        return n;
    }

    // Paints so far, for QTRY_ checks while the event loop runs.
    int seen() const { return count; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }

private:
    int count = 0;
};

// Points the clock widgets at a moment a test chooses, and back at the wall
// clock when it goes out of scope.
class FakeClock
{
public:
    FakeClock() { ZEL::currentDateTime = &FakeClock::now; }
    ~FakeClock() { ZEL::currentDateTime = &QDateTime::currentDateTime; }
    void set(const QDateTime &moment) { current() = moment; }

private:
    static QDateTime &current()
    {
        static QDateTime moment;
        return moment;
    }
    static QDateTime now() { return current(); }
};

// Paints the widget alone into an image of the given fill, so that a widget
// without a background of its own shows on a known colour.
inline QImage renderOn(QWidget &widget, QColor fill)
{
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(fill);
    widget.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

// A value of the property's type that differs from the held one, to check
// that a setter given something new schedules a repaint.
inline QVariant differentValue(const QVariant &held)
{
    switch (held.userType()) {
    case QMetaType::Bool:
        return !held.toBool();
    case QMetaType::Int:
        return held.toInt() + 3;
    case QMetaType::Float:
        return held.toFloat() + 2.5f;
    case QMetaType::QColor:
        return QColor(1, 2, 3);
    case QMetaType::QFont:
        return QFont("DejaVu Serif", 21);
    }
    return {};
}
