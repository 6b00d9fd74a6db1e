// SPDX-License-Identifier: GPL-3.0-or-later
// The module strip: six buttons in the console's colours, voice-tracked ones
// flashing, a click sent to the console as a remote command.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "mylabel.h"

#include <QTimer>

#include <algorithm>
#include <array>

namespace {

const QString &moduleSheet(int module, Shown::Colour colour)
{
    static const auto sheets = [] {
        std::array<std::array<QString, 3>, 6> s;
        for (int m = 0; m < 6; ++m)
            for (Shown::Colour c : {Shown::Colour::Red, Shown::Colour::Green, Shown::Colour::Grey})
                s[m][int(c)] =
                    QStringLiteral(
                        "image: url(:/resources/png/OrvaneMeterIcons2/sunken/%1-%2.png);")
                        .arg(m + 1)
                        .arg(QLatin1String(Shown::colourWord(c)));
        return s;
    }();
    return sheets[module][int(colour)];
}

} // namespace

void MainWindow::initModuleIcons()
{
    for (int i = 0; i < int(moduleButtons.size()); ++i)
        setModuleColor(i, 0);
}

void MainWindow::setModuleColor(Module_t module, Color_t color)
{
    if (module < 0 || module >= int(moduleButtons.size()))
        return;
    QWidget *button = moduleButtons[module];
    const QString &sheet = moduleSheet(module, Shown::colourOf(color));
    // Every voice-track tick redraws all buttons; re-polishing an unchanged
    // style sheet would only cost time.
    if (button->styleSheet() != sheet)
        button->setStyleSheet(sheet);
}

// A voice-tracked button belongs to the flash; redrawing it here would cut
// the flash short whenever a module message arrives.
void MainWindow::showModules(const ShownState &shown)
{
    for (Module_t i = 0; i < Module_t(shown.modules.size()); ++i) {
        if (shown.modules[i].voicetrack)
            continue;
        setModuleColor(i, shown.modules[i].colour);
    }
}

void MainWindow::onRedrawModules()
{
    const ShownState shown = shownNow();
    showModules(shown);
    tellShownState(shown);
}

void MainWindow::onVoicetrack()
{
    const ShownState shown = shownNow();
    // One phase for all modules, so that voice-tracked buttons blink together.
    for (Module_t i = 0; i < Module_t(shown.modules.size()); ++i) {
        const ShownModule &m = shown.modules[i];
        if (!m.voicetrack)
            continue;
        setModuleColor(i, m.on && !voicetrackPhase ? m.colour : m.codes[2]);
    }
    voicetrackPhase = !voicetrackPhase;
    onRedrawModules();
    // Without a voice-tracked module the tick has nothing to flash; the
    // console's next flags start it again.
    const ConsoleState::Snapshot now = console.snapshot();
    if (std::all_of(now.moduleVoicetrack.begin(), now.moduleVoicetrack.end(),
                    [](int32_t flag) { return flag == 0; }))
        voicetrackTimer->stop();
}

void MainWindow::onVoicetrackFlags()
{
    if (consoleLink->isOnline() && !voicetrackTimer->isActive())
        voicetrackTimer->start();
}

// The button does not change colour here: it follows the console's answer,
// so the screen never shows a state the console did not take.
void MainWindow::onModuleClicked()
{
    auto *label = qobject_cast<myLabel *>(sender());
    if (!label)
        return;
    for (int i = 0; i < int(moduleButtons.size()); ++i) {
        if (moduleButtons[i] == label) {
            orvane_remote_on(consoleLink->handle(), i, ORVANE_ACTION_TOGGLE);
            return;
        }
    }
}
