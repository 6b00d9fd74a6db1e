// SPDX-License-Identifier: GPL-3.0-or-later
// The seven signal lamps and the non-stop button.
#include "lamps.h"
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "mylabel.h"

#include <QTimer>

namespace {

const int silenceAlarmInterval = 400;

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

std::array<QWidget *, Shown::LampCount> MainWindow::lamps() const
{
    return {ui->label_telring, ui->label_onair1, ui->label_onair2, nonStopButton,
            ui->label_silence, ui->label_micon,  ui->label_crmmute};
}

void MainWindow::showLamps(const ShownState &shown)
{
    const auto widgets = lamps();
    for (int i = 0; i < Shown::LampCount; ++i)
        setLamp(widgets[i], Shown::Lamp(i), shown.lamps[i]);
    if (shown.lamps[Shown::SilenceAlarmLamp])
        silenceAlarmTimer->start(silenceAlarmInterval);
    else
        silenceAlarmTimer->stop();
}

void MainWindow::onRedrawSignals()
{
    const ShownState shown = shownNow();
    showLamps(shown);
    tellShownState(shown);
}

void MainWindow::onNonStopClicked()
{
    orvane_remote_non_stop(consoleLink->handle(), ORVANE_ACTION_TOGGLE);
}

// The silence lamp blinks while the alarm lasts: a steady lamp in a column of
// seven is easy to overlook, and dead air is the one alarm nobody may miss.
// Every redraw lights it and restarts the tick, so each blink starts lit.
void MainWindow::onSilenceAlarm()
{
    if (!shownNow().lamps[Shown::SilenceAlarmLamp])
        return;
    const bool lit = ui->label_silence->styleSheet() == lampSheet(Shown::SilenceAlarmLamp, true);
    setLamp(ui->label_silence, Shown::SilenceAlarmLamp, !lit);
}
