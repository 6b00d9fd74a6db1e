// SPDX-License-Identifier: GPL-3.0-or-later
// How long the microphone has been open, and a warning when that is too long.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include <QTime>
#include <QTimer>

namespace {

const QString &alertSheet(MicAlert alert)
{
    static const QString amber = QStringLiteral("color: rgb(255, 160, 0);");
    static const QString hidden = QStringLiteral("color: rgba(0, 0, 0, 0);");
    return alert == MicAlert::FlashHidden ? hidden : amber;
}

} // namespace

void MainWindow::onHandleMicTimer()
{
    const bool on = console.snapshot().micOn == 1;
    if (on && !micCounting)
        micElapsed.restart();
    micCounting = on;
    publishFeedState(shownNow());
    // Shown or hidden at once; from then on the display tick is aimed at
    // each whole second of the open time, when the text changes.
    if (micDisplayLive)
        onShowMicTimer();
}

void MainWindow::onShowMicTimer()
{
    ui->label_mictime->setVisible(console.snapshot().micOn == 1);
    qint64 ms = 0;
    if (micElapsedSource)
        ms = micElapsedSource();
    else if (micElapsed.isValid())
        ms = micElapsed.elapsed();
    const int hours = int((ms / 3600000) % 24);
    const int minutes = int((ms / 60000) % 60);
    const int seconds = int((ms / 1000) % 60);
    ui->label_mictime->setText(QTime(hours, minutes, seconds).toString(QStringLiteral("hh:mm:ss")));
    applyMicAlert(ms);
    if (!micDisplayLive)
        return;
    // Nothing changes while the microphone is off until the console says so.
    if (console.snapshot().micOn == 1)
        micDisplayTimer->start(int(1000 - ms % 1000));
    else
        micDisplayTimer->stop();
}

void MainWindow::onMicAlertTick()
{
    onShowMicTimer();
}

void MainWindow::applyMicAlert(qint64 openMs)
{
    const MicAlertTimes times{display.micWarningSeconds, display.micFlashSeconds};
    const MicAlert alert = console.snapshot().micOn == 1 ? micAlert(openMs, times) : MicAlert::None;
    if (alert != micAlertShown) {
        micAlertShown = alert;
        ui->label_mictime->setStyleSheet(alert == MicAlert::None ? micTimerSheet
                                                                 : alertSheet(alert));
    }
    // The display tick comes at each whole second; the flash's edges are
    // 250 ms apart, so they get a timer of their own, aimed at each edge.
    const qint64 next = console.snapshot().micOn == 1 ? msToNextMicAlertChange(openMs, times) : -1;
    if (next >= 0 && next < 1000)
        micAlertTimer->start(int(next));
    else
        micAlertTimer->stop();
}
