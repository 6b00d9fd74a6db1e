// SPDX-License-Identifier: GPL-3.0-or-later
// How long the microphone has been open, and a warning when that is too long.
#include "mainwindow.h"
#include "screenreadertexts.h"
#include "ui_mainwindow.h"

#include "askedname.h"

#include <QTime>
#include <QTimer>

namespace {

const QString &alertSheet(MicAlert alert)
{
    static const QString amber = QStringLiteral("color: rgb(255, 160, 0);");
    static const QString hidden = QStringLiteral("color: rgba(0, 0, 0, 0);");
    return alert == MicAlert::FlashHidden ? hidden : amber;
}

// The time as the label shows it (hours start again after 24), in words.
QString spokenTime(qint64 ms)
{
    const int hours = int((ms / 3600000) % 24);
    const int minutes = int((ms / 60000) % 60);
    const int seconds = int((ms / 1000) % 60);
    QStringList parts;
    if (hours > 0)
        parts << MainWindow::tr("%n hour(s)", nullptr, hours);
    if (minutes > 0)
        parts << MainWindow::tr("%n minute(s)", nullptr, minutes);
    if (seconds > 0 || parts.isEmpty())
        parts << MainWindow::tr("%n second(s)", nullptr, seconds);
    return parts.join(QLatin1Char(' '));
}

} // namespace

qint64 MainWindow::micOpenMs() const
{
    if (micElapsedSource)
        return micElapsedSource();
    return micElapsed.isValid() ? micElapsed.elapsed() : 0;
}

// What a screen reader says of the microphone time: its state and, when
// asked, the time. The state changes the name's kind and is news; the time
// alone changes every second and is not.
int MainWindow::micNameKind() const
{
    if (ui->label_mictime->isHidden())
        return 0;
    switch (micAlertShown) {
    case MicAlert::None:
        return 1;
    case MicAlert::Amber:
        return 2;
    case MicAlert::FlashShown:
    case MicAlert::FlashHidden:
        break;
    }
    return 3;
}

QString MainWindow::micTimeName() const
{
    const QString time = spokenTime(micOpenMs());
    switch (micNameKind()) {
    case 0:
        return tr("Microphone off");
    case 1:
        return tr("Microphone on, %1").arg(time);
    case 2:
        // Amber: the time the operator set for a warning has passed.
        return tr("Microphone on, %1, too long").arg(time);
    default:
        // Flashing: the later of the two times has passed too.
        return tr("Microphone on, %1, far too long").arg(time);
    }
}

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
    const int namedBefore = micNameKind();
    ui->label_mictime->setVisible(console.snapshot().micOn == 1);
    const qint64 ms = micOpenMs();
    const int hours = int((ms / 3600000) % 24);
    const int minutes = int((ms / 60000) % 60);
    const int seconds = int((ms / 1000) % 60);
    ui->label_mictime->setText(QTime(hours, minutes, seconds).toString(QStringLiteral("hh:mm:ss")));
    applyMicAlert(ms);
    if (micNameKind() != namedBefore)
        AskedName::changed(ui->label_mictime);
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
        screenReaderTexts->micWarningChanged(alert != MicAlert::None);
    }
    // The display tick comes at each whole second; the flash's edges are
    // 250 ms apart, so they get a timer of their own, aimed at each edge.
    const qint64 next = console.snapshot().micOn == 1 ? msToNextMicAlertChange(openMs, times) : -1;
    if (next >= 0 && next < 1000)
        micAlertTimer->start(int(next));
    else
        micAlertTimer->stop();
}
