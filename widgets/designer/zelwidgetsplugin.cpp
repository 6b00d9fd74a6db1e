// SPDX-License-Identifier: GPL-3.0-or-later
#include "zelwidgetsplugin.h"

#include "mylabel.h"
#include "zelanalogclock.h"
#include "zeldigitalclock.h"
#include "zelppmmeter.h"

#include <QIcon>

namespace {

// The form snippet Designer drops for a new widget: its default object name
// and a size at which the widget shows what it is.
QString widgetXml(const char *className, const char *objectName, int width, int height,
                  const char *extraProperties = "")
{
    // The arg() calls fill the lowest-numbered markers still left, so their order is fixed: the
    // names take %1 and %2 in one pass, then width %3, height %4. For the meter, 16 and 200 become
    // <width>16</width><height>200</height>. The extra properties go in last, so a percent sign in
    // them is not taken for a marker; left empty, they add nothing.
    return QStringLiteral("<ui language=\"c++\">\n"
                          " <widget class=\"%1\" name=\"%2\">\n"
                          "  <property name=\"geometry\">\n"
                          "   <rect><x>0</x><y>0</y><width>%3</width><height>%4</height></rect>\n"
                          "  </property>\n"
                          "%5"
                          " </widget>\n"
                          "</ui>\n")
        .arg(QLatin1String(className), QLatin1String(objectName))
        .arg(width)
        .arg(height)
        .arg(QLatin1String(extraProperties));
}

// A constructor has no address to store, so each instantiation wraps one in a plain function that
// fits ZELWidgetInterface::Factory. The widget belongs to the parent passed in.
template <typename Widget> QWidget *create(QWidget *parent)
{
    return new Widget(parent);
}

} // namespace

// In className(className) and its like, the member is outside the parentheses and the parameter
// inside. The tool tip is kept once, as tip, and also answers whatsThis().
ZELWidgetInterface::ZELWidgetInterface(const QString &className, const QString &header,
                                       const QString &toolTip, const QString &domXml,
                                       Factory factory, QObject *parent)
    : QObject(parent), className(className), header(header), tip(toolTip), xml(domXml),
      factory(factory)
{
}

// One heading for every instance, so that Designer lists the widgets together.
QString ZELWidgetInterface::group() const
{
    return QStringLiteral("Talvix Meters");
}

QIcon ZELWidgetInterface::icon() const
{
    return QIcon();
}

// Only sets the flag that isInitialized() reports, so a repeated call changes nothing.
void ZELWidgetInterface::initialize(QDesignerFormEditorInterface *core)
{
    Q_UNUSED(core);
    initialized = true;
}

// Builds the whole list up front; customWidgets() merely hands it out. The list owns nothing: each
// entry is a child of the plugin and is deleted with it.
ZELWidgetsPlugin::ZELWidgetsPlugin(QObject *parent) : QObject(parent)
{
    // Each entry names its class three times, in name(), in the form snippet and as the factory's
    // type, and the three must agree. The label alone gets an extra property, since without text
    // it would show nothing on the form.
    widgets << new ZELWidgetInterface(
                   QStringLiteral("ZELPPMMeter"), QStringLiteral("zelppmmeter.h"),
                   QStringLiteral("Peak programme meter for one channel"),
                   widgetXml("ZELPPMMeter", "ppmMeter", 16, 200), &create<ZELPPMMeter>, this)
            << new ZELWidgetInterface(QStringLiteral("ZELAnalogClock"),
                                      QStringLiteral("zelanalogclock.h"),
                                      QStringLiteral("Studio clock face with second dots"),
                                      widgetXml("ZELAnalogClock", "analogClock", 200, 200),
                                      &create<ZELAnalogClock>, this)
            << new ZELWidgetInterface(QStringLiteral("ZELDigitalClock"),
                                      QStringLiteral("zeldigitalclock.h"),
                                      QStringLiteral("Time of day with the date under it"),
                                      widgetXml("ZELDigitalClock", "digitalClock", 160, 60),
                                      &create<ZELDigitalClock>, this)
            << new ZELWidgetInterface(QStringLiteral("myLabel"), QStringLiteral("mylabel.h"),
                                      QStringLiteral("Label that reports clicks"),
                                      widgetXml("myLabel", "clickLabel", 100, 20,
                                                "  <property name=\"text\">\n"
                                                "   <string>TextLabel</string>\n"
                                                "  </property>\n"),
                                      &create<myLabel>, this);
}
