// SPDX-License-Identifier: GPL-3.0-or-later
// The seven signal lamps and the non-stop button.
#include "lamps.h"
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "mylabel.h"

#include <QTimer>

namespace {

const int silenceAlarmInterval = 400;

// A console flag is set only when it equals 1; 0, 2 and anything else are off.
// Every signal message redraws all seven lamps; a new style sheet, even an
// equal one, re-polishes the label and decodes its image again, so only a
// lamp whose state changed gets one.
void setLamp(QWidget *label, LampIndex index, int32_t field)
{
    const QString &sheet = lampSheet(index, field == 1);
    if (label->styleSheet() != sheet)
        label->setStyleSheet(sheet);
}

} // namespace

void MainWindow::onRedrawSignals()
{
    const ConsoleState::Snapshot s = console.snapshot();
    setLamp(ui->label_onair1, OnAir1, s.onAir1);
    setLamp(ui->label_onair2, OnAir2, s.onAir2);
    setLamp(nonStopButton, NonStop, s.nonStop);
    if (s.silenceAlarm == 1) {
        setLamp(ui->label_silence, Silence, 1);
        silenceAlarmTimer->start(silenceAlarmInterval);
    } else {
        silenceAlarmTimer->stop();
        setLamp(ui->label_silence, Silence, 0);
    }
    setLamp(ui->label_micon, MicOn, s.micOn);
    setLamp(ui->label_crmmute, CrmMute, s.crmMute);
    setLamp(ui->label_telring, TelRing, s.telRing);
    updateAccessibleTexts();
    publishFeedState();
}

void MainWindow::onNonStopClicked()
{
    orvane_remote_non_stop(link->handle(), ORVANE_ACTION_TOGGLE);
}

// The silence lamp blinks while the alarm lasts: a steady lamp in a column of
// seven is easy to overlook, and dead air is the one alarm nobody may miss.
// Every redraw lights it and restarts the tick, so each blink starts lit.
void MainWindow::onSilenceAlarm()
{
    if (console.snapshot().silenceAlarm != 1)
        return;
    const bool lit = ui->label_silence->styleSheet() == lampSheet(Silence, true);
    setLamp(ui->label_silence, Silence, lit ? 0 : 1);
}
