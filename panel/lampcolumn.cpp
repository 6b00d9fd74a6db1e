// SPDX-License-Identifier: GPL-3.0-or-later
#include "lampcolumn.h"

#include "lamps.h"
#include "mylabel.h"
#include "zelaccessible.h"

#include <QTimer>

namespace {

const int silenceBlinkInterval = 400;

// Every signal message redraws all seven lamps; a new style sheet, even an
// equal one, re-polishes the label and decodes its image again, so only a
// lamp whose state changed gets one.
void setLamp(QWidget *label, Shown::Lamp lamp, bool lit)
{
    const QString &sheet = lampSheet(lamp, lit);
    if (label->styleSheet() != sheet)
        label->setStyleSheet(sheet);
}

} // namespace

LampColumn::LampColumn(QWidget *window, const Lamps &formLamps, QObject *parent)
    : QObject(parent), widgets(formLamps), shownNow([] { return ShownState(); })
{
    // Made in this order, above the form: the settings button first.
    settings = new myLabel(QString(), window);
    settings->setGeometry(900, 28, 25, 25);
    settings->setStyleSheet(QStringLiteral("image: url(:/resources/png/Settings.png);"));
    settings->setButton(true);
    // With a screen reader running, naming the label makes Qt build its
    // accessible interface, and keep it: made before the widget set's own,
    // it would reach the bus as a label, not a button.
    ZEL::installAccessibleInterfaces();
    settings->setAccessibleName(tr("Settings"));
    nonStop = new myLabel(QString(), window);
    nonStop->setButton(true);
    nonStop->setGeometry(820, 310, 121, 41);
    nonStop->setStyleSheet(lampSheet(Shown::NonStopLamp, false));
    widgets[Shown::NonStopLamp] = nonStop;
    connect(settings, &myLabel::clicked, this, &LampColumn::settingsPressed);
    connect(nonStop, &myLabel::clicked, this, &LampColumn::nonStopPressed);

    blinkTimer = new QTimer(this);
    connect(blinkTimer, &QTimer::timeout, this, &LampColumn::blinkSilence);
}

void LampColumn::setShownSource(std::function<ShownState()> source)
{
    shownNow = std::move(source);
}

void LampColumn::show(const ShownState &shown)
{
    for (int i = 0; i < Shown::LampCount; ++i)
        setLamp(widgets[i], Shown::Lamp(i), shown.lamps[i]);
    if (shown.lamps[Shown::SilenceAlarmLamp])
        blinkTimer->start(silenceBlinkInterval);
    else
        blinkTimer->stop();
}

void LampColumn::linkLost()
{
    blinkTimer->stop();
}

std::array<bool, 2> LampColumn::markSilence(int32_t enabled, int32_t channel)
{
    marks = Shown::silenceMarks(enabled, channel, marks);
    return marks;
}

// The silence lamp blinks while the alarm lasts: a steady lamp in a column of
// seven is easy to overlook, and dead air is the one alarm nobody may miss.
// A tick that comes after the alarm ended, before its redraw, lights nothing.
void LampColumn::blinkSilence()
{
    if (!shownNow().lamps[Shown::SilenceAlarmLamp])
        return;
    QWidget *silence = widgets[Shown::SilenceAlarmLamp];
    const bool lit = silence->styleSheet() == lampSheet(Shown::SilenceAlarmLamp, true);
    setLamp(silence, Shown::SilenceAlarmLamp, !lit);
}
