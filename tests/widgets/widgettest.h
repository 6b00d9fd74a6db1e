// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QFont>
#include <QImage>
#include <QMetaProperty>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <utility>

#include "eventcounter.h"
#include "zelclocksource.h"

// Points the clock widgets at a moment a test chooses, and back at the wall
// clock when it goes out of scope.
class FakeClock
{
public:
    FakeClock() { ZEL::currentDateTime = &FakeClock::now; }
    ~FakeClock() { ZEL::currentDateTime = &QDateTime::currentDateTime; }
    void set(const QDateTime &moment) { current() = moment; }
    // How often the widgets read the time since the last call.
    int takeReads() { return std::exchange(reads(), 0); }

private:
    static QDateTime &current()
    {
        static QDateTime moment;
        return moment;
    }
    static int &reads()
    {
        static int count = 0;
        return count;
    }
    static QDateTime now()
    {
        ++reads();
        return current();
    }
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

// Writes each property of the widget's own class twice: the value it holds,
// which must schedule no repaint, then another, which must schedule exactly
// one and be read back. The widget must be shown. Returns what the first
// property that breaks the rule did, or an empty text.
inline QString propertyRepaintFault(QWidget &widget)
{
    EventCounter counter(&widget);
    counter.take();
    const QMetaObject *meta = widget.metaObject();
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        const QString name = QString::fromLatin1(property.name());
        const QVariant held = property.read(&widget);
        if (!property.write(&widget, held))
            return name + QStringLiteral(": the held value cannot be written");
        if (const int n = counter.take())
            return name + QStringLiteral(": the held value scheduled %1 repaints").arg(n);

        const QVariant other = differentValue(held);
        if (!other.isValid())
            return name + QStringLiteral(": no other value of its type");
        if (!property.write(&widget, other))
            return name + QStringLiteral(": another value cannot be written");
        if (const int n = counter.take(); n != 1)
            return name + QStringLiteral(": another value scheduled %1 repaints").arg(n);
        if (property.read(&widget) != other)
            return name + QStringLiteral(": another value does not read back");
    }
    return QString();
}
