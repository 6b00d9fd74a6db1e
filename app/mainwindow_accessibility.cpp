// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader says about the lamps, the module buttons and the link:
// each widget's accessible name carries its state, so that it is read out
// as "On air 1, lit". The meters and clocks name their level and time
// themselves when asked.
#include "lamps.h"
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "mylabel.h"

namespace {

void setName(QWidget *widget, const QString &name)
{
    // Setting a name tells a running screen reader; only a change is news.
    if (widget->accessibleName() != name)
        widget->setAccessibleName(name);
}

} // namespace

void MainWindow::updateAccessibleTexts()
{
    // Offline the lamps show dark whatever the console last said; the
    // telephone alone keeps its state, as its lamp does.
    const ConsoleState::Snapshot s = console.snapshot();
    const bool online = link->isOnline();
    const struct
    {
        QWidget *widget;
        const char *name;
        bool lit;
    } lamps[] = {
        {ui->label_telring, QT_TR_NOOP("Telephone"), s.telRing == 1},
        {ui->label_onair1, QT_TR_NOOP("On air 1"), online && s.onAir1 == 1},
        {ui->label_onair2, QT_TR_NOOP("On air 2"), online && s.onAir2 == 1},
        {nonStopButton, QT_TR_NOOP("Non-stop"), online && s.nonStop == 1},
        {ui->label_silence, QT_TR_NOOP("Silence alarm"), online && s.silenceAlarm == 1},
        {ui->label_micon, QT_TR_NOOP("Microphone on"), online && s.micOn == 1},
        {ui->label_crmmute, QT_TR_NOOP("Control room mute"), online && s.crmMute == 1},
    };
    for (const auto &lamp : lamps)
        setName(lamp.widget, (lamp.lit ? tr("%1, lit") : tr("%1, off")).arg(tr(lamp.name)));

    QLabel *const captions[6] = {ui->label_src_1, ui->label_src_2, ui->label_src_3,
                                 ui->label_src_4, ui->label_src_5, ui->label_src_6};
    for (int i = 0; i < int(moduleButtons.size()); ++i) {
        const QString state = s.moduleOn[i] == 1 ? tr("on") : tr("off");
        setName(moduleButtons[i],
                tr("Module %1, %2, %3").arg(i + 1).arg(state, captions[i]->text()));
    }

    const QString link = online ? tr("Console connected") : tr("No console");
    if (accessibleDescription() != link)
        setAccessibleDescription(link);
}
