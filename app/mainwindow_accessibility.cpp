// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader says about the lamps, the module buttons and the link:
// each widget's accessible name carries its state, so that it is read out
// as "On air 1, lit". The meters and clocks name their level and time
// themselves when asked.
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

void MainWindow::updateAccessibleTexts(const ShownState &shown)
{
    const auto widgets = lamps();
    for (int i = 0; i < Shown::LampCount; ++i) {
        const QString name = tr(Shown::lampFacts(Shown::Lamp(i)).name);
        setName(widgets[i], (shown.lamps[i] ? tr("%1, lit") : tr("%1, off")).arg(name));
    }

    for (int i = 0; i < int(moduleButtons.size()); ++i) {
        const ShownModule &m = shown.modules[i];
        setName(moduleButtons[i],
                tr("Module %1, %2, %3").arg(i + 1).arg(m.on ? tr("on") : tr("off"), m.caption));
    }

    const QString link = shown.online ? tr("Console connected") : tr("No console");
    if (accessibleDescription() != link)
        setAccessibleDescription(link);
}
