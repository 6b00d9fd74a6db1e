// SPDX-License-Identifier: GPL-3.0-or-later
#include "zelaccessible.h"

#include "zelanalogclock.h"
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

class MeterAccessible : public QAccessibleWidget, public QAccessibleValueInterface
{
public:
    explicit MeterAccessible(ZELPPMMeter *meter)
        : QAccessibleWidget(meter, QAccessible::Indicator), meter(meter)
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

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface *>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QVariant currentValue() const override { return meter->getdBPosition(); }
    void setCurrentValue(const QVariant &) override {}
    QVariant maximumValue() const override { return meter->getMaxdBPosition(); }
    QVariant minimumValue() const override { return meter->getMindBPosition(); }
    QVariant minimumStepSize() const override { return 1.0; }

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

// Both clocks show the wall clock's time, so both read it where they do.
class ClockAccessible : public QAccessibleWidget
{
public:
    explicit ClockAccessible(QWidget *clock) : QAccessibleWidget(clock, QAccessible::Clock) {}

    QString text(QAccessible::Text t) const override
    {
        const QString shown =
            QLocale().toString(ZEL::currentDateTime().time(), QStringLiteral("hh:mm:ss"));
        if (t == QAccessible::Name)
            return joined(widget()->accessibleName(), shown);
        if (t == QAccessible::Value)
            return shown;
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface *makeInterface(const QString &, QObject *object)
{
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

} // namespace ZEL
