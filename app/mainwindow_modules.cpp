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

const QString &moduleSheet(int module, Color_t color)
{
    static const auto sheets = [] {
        std::array<std::array<QString, 3>, 6> s;
        const char *const words[3] = {"red", "green", "grey"};
        for (int m = 0; m < 6; ++m)
            for (int c = 0; c < 3; ++c)
                s[m][c] = QStringLiteral(
                              "image: url(:/resources/png/OrvaneMeterIcons2/sunken/%1-%2.png);")
                              .arg(m + 1)
                              .arg(QLatin1String(words[c]));
        return s;
    }();
    const int c = color == ORVANE_COLOUR_RED ? 0 : color == ORVANE_COLOUR_GREEN ? 1 : 2;
    return sheets[module][c];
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
    const QString &sheet = moduleSheet(module, color);
    // Every voice-track tick redraws all buttons; re-polishing an unchanged
    // style sheet would only cost time.
    if (button->styleSheet() != sheet)
        button->setStyleSheet(sheet);
}

Color_t MainWindow::steadyModuleColor(Module_t module) const
{
    const ConsoleState::Snapshot s = console.snapshot();
    if (s.moduleOn[module] != 1)
        return s.moduleColor[module][2];
    return s.moduleAlt[module] == 1 ? s.moduleColor[module][1] : s.moduleColor[module][0];
}

// A voice-tracked button belongs to the flash; redrawing it here would cut
// the flash short whenever a module message arrives.
void MainWindow::onRedrawModules()
{
    const ConsoleState::Snapshot s = console.snapshot();
    for (Module_t i = 0; i < Module_t(s.moduleOn.size()); ++i) {
        if (i < Module_t(moduleButtons.size()) && s.moduleVoicetrack[i] != 0)
            continue;
        setModuleColor(i, steadyModuleColor(i));
    }
    updateAccessibleTexts();
    publishFeedState();
}

void MainWindow::onVoicetrack()
{
    // One phase for all modules, so that voice-tracked buttons blink together.
    static bool vt = false;
    const ConsoleState::Snapshot s = console.snapshot();
    for (Module_t i = 0; i < Module_t(moduleButtons.size()); ++i) {
        if (s.moduleVoicetrack[i] == 0)
            continue;
        const Color_t off = s.moduleColor[i][2];
        const Color_t color = s.moduleOn[i] == 1 && !vt ? steadyModuleColor(i) : off;
        setModuleColor(i, color);
    }
    vt = !vt;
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
    if (link->isOnline() && !voicetrackTimer->isActive())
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
            orvane_remote_on(link->handle(), i, ORVANE_ACTION_TOGGLE);
            return;
        }
    }
}
