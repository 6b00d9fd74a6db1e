// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader says about the lamps, the module buttons and the link:
// each widget's accessible name carries its state, so that it is read out
// as "On air 1, lit". The meters and clocks name their level and time
// themselves when asked.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "linkbanner.h"
#include "mylabel.h"

namespace {

void setName(QWidget *widget, const QString &name)
{
    // Setting a name tells a running screen reader; only a change is news.
    if (widget->accessibleName() != name)
        widget->setAccessibleName(name);
}

} // namespace

void MainWindow::updateAccessibleTexts(const ShownState &shown)
{
    const auto widgets = lamps();
    for (int i = 0; i < Shown::LampCount; ++i) {
        const QString name = tr(Shown::lampFacts(Shown::Lamp(i)).name);
        setName(widgets[i], (shown.lamps[i] ? tr("%1, lit") : tr("%1, off")).arg(name));
    }

    // The states a button's colour and flash show, not the flash's phase.
    for (int i = 0; i < int(moduleButtons.size()); ++i) {
        const ShownModule &m = shown.modules[i];
        QString state = !m.on ? tr("off") : m.second ? tr("on, second state") : tr("on");
        // Off, a voice-tracked button shows its off colour steadily.
        if (m.voicetrack && m.on)
            state = tr("%1, voice track").arg(state);
        setName(moduleButtons[i], tr("Module %1, %2, %3").arg(i + 1).arg(state, m.caption));
    }

    // The banner's heading and why, as it is drawn.
    const QString panel = linkBanner->name();
    setName(linkBanner, shown.online      ? QString()
                        : panel.isEmpty() ? tr("No console: %1").arg(shown.linkReason)
                                          : tr("No console, %1: %2").arg(panel, shown.linkReason));

    const QString link = shown.online ? tr("Console connected") : tr("No console");
    if (accessibleDescription() != link)
        setAccessibleDescription(link);
    announceLink(shown.online);
}
