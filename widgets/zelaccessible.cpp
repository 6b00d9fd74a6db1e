// SPDX-License-Identifier: GPL-3.0-or-later
#include "zelaccessible.h"

#include "mylabel.h"
#include "zelanalogclock.h"
#include "zelannouncer.h"
#include "zelbadge.h"
#include "zelclocksource.h"
#include "zeldigitalclock.h"
#include "zelppmmeter.h"

#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QLocale>

#include <cmath>

namespace {

QString joined(const QString &name, const QString &shown)
{
    return name.isEmpty() ? shown : name + QStringLiteral(", ") + shown;
}

// A label with the level in its name, rather than a progress bar with a
// value: Qt's bridge to the Linux desktop gives every object with a value
// "Increase" and "Decrease" actions, which report success and do nothing on
// a meter, and a screen reader reads a progress bar as a percentage of its
// range, a figure no studio uses for a level in dB. No event tells of a new
// level: a screen reader asks when the operator wants to know.
class MeterAccessible : public QAccessibleWidget
{
public:
    explicit MeterAccessible(ZELPPMMeter *meter)
        : QAccessibleWidget(meter, QAccessible::StaticText), meter(meter)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return joined(meter->accessibleName(), levelText());
        if (t == QAccessible::Value)
            return levelText();
        return QAccessibleWidget::text(t);
    }

private:
    QString levelText() const
    {
        const double db = meter->getdBPosition();
        if (!(db > meter->getMindBPosition()))
            return QCoreApplication::translate("ZELPPMMeter", "below %1 dB")
                .arg(ZEL::decibelText(meter->getMindBPosition(), 0));
        return QCoreApplication::translate("ZELPPMMeter", "%1 dB").arg(ZEL::decibelText(db, 0));
    }

    ZELPPMMeter *meter;
};

// Both clocks show the wall clock's time, so both read it where they do, the
// date too; the analogue clock adds the end it marks. Asked for, these names
// send no event as the seconds or the time left run; the clocks tell a new
// day or a new end.
class ClockAccessible : public QAccessibleWidget
{
public:
    // Qt's bridge sends a clock's own role out as "unknown".
    explicit ClockAccessible(QWidget *clock) : QAccessibleWidget(clock, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override
    {
        const QDateTime now = ZEL::currentDateTime();
        const QString shown = QLocale().toString(now.time(), QStringLiteral("hh:mm:ss"));
        if (t == QAccessible::Name) {
            QString said = joined(widget()->accessibleName(),
                                  QLocale().toString(now.date(), QLocale::LongFormat));
            said = joined(said, shown);
            const auto *analog = qobject_cast<const ZELAnalogClock *>(widget());
            if (analog && analog->nextEndTime().isValid())
                said = joined(joined(said, ZEL::endTimeName(analog->nextEndTime())),
                              ZEL::timeLeftName(analog->endSecondsLeft()));
            return said;
        }
        if (t == QAccessible::Value)
            return shown;
        return QAccessibleWidget::text(t);
    }
};

// An image of the artwork that acts as a button.
class ButtonAccessible : public QAccessibleWidget
{
public:
    explicit ButtonAccessible(myLabel *label)
        : QAccessibleWidget(label, QAccessible::Button), label(label)
    {
    }

    QStringList actionNames() const override
    {
        return QStringList(pressAction()) + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &name) override
    {
        if (name == pressAction())
            label->click();
        else
            QAccessibleWidget::doAction(name);
    }

private:
    myLabel *label;
};

// The notification that a screen reader speaks as it becomes showing.
class AnnouncerAccessible : public QAccessibleWidget
{
public:
    explicit AnnouncerAccessible(QWidget *announcer)
        : QAccessibleWidget(announcer, QAccessible::Notification)
    {
    }
};

QAccessibleInterface *makeInterface(const QString &, QObject *object)
{
    if (auto *label = qobject_cast<myLabel *>(object))
        return label->isButton() ? new ButtonAccessible(label) : nullptr;
    if (auto *announcer = qobject_cast<ZELAnnouncer *>(object))
        return new AnnouncerAccessible(announcer);
    // A badge's text, not an empty filler.
    if (auto *badge = qobject_cast<ZELBadge *>(object))
        return new QAccessibleWidget(badge, QAccessible::StaticText);
    if (auto *meter = qobject_cast<ZELPPMMeter *>(object))
        return new MeterAccessible(meter);
    if (qobject_cast<ZELAnalogClock *>(object) || qobject_cast<ZELDigitalClock *>(object))
        return new ClockAccessible(static_cast<QWidget *>(object));
    return nullptr;
}

} // namespace

namespace ZEL {

void installAccessibleInterfaces()
{
    static const bool installed = [] {
        QAccessible::installFactory(makeInterface);
        return true;
    }();
    Q_UNUSED(installed);
}

QString decibelText(double db, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    const double rounded = std::round(db * scale) / scale;
    const QString digits = QLocale().toString(std::fabs(rounded), 'f', decimals);
    if (rounded < 0)
        return QChar(0x2212) + digits;
    if (rounded > 0)
        return QLatin1Char('+') + digits;
    return digits;
}

namespace {

void sendNameChanged(QWidget *widget)
{
    QAccessibleEvent event(widget, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

} // namespace

void (*tellNameChanged)(QWidget *widget) = sendNameChanged;

QString endTimeText(const QTime &end)
{
    return end.toString(end.second() ? QStringLiteral("hh:mm:ss") : QStringLiteral("hh:mm"));
}

QString endTimeName(const QTime &end)
{
    return QCoreApplication::translate("ZELAnalogClock", "End time %1").arg(endTimeText(end));
}

QString timeLeftName(qint64 seconds)
{
    if (seconds <= 0)
        return QCoreApplication::translate("ZELAnalogClock", "now");
    if (seconds < 60)
        return QCoreApplication::translate("ZELAnalogClock", "%n seconds left", nullptr,
                                           int(seconds));
    const qint64 minutes = (seconds + 59) / 60;
    const int hours = int(minutes / 60);
    const int rest = int(minutes % 60);
    if (hours == 0)
        return QCoreApplication::translate("ZELAnalogClock", "%n minutes left", nullptr, rest);
    if (rest == 0)
        return QCoreApplication::translate("ZELAnalogClock", "%n hours left", nullptr, hours);
    //: Hours and minutes left until the end time: "2 hours 2 minutes left".
    return QCoreApplication::translate("ZELAnalogClock", "%1 %2 left")
        .arg(QCoreApplication::translate("ZELAnalogClock", "%n hours", nullptr, hours),
             QCoreApplication::translate("ZELAnalogClock", "%n minutes", nullptr, rest));
}

} // namespace ZEL
