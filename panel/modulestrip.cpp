// SPDX-License-Identifier: GPL-3.0-or-later
#include "modulestrip.h"

#include "mylabel.h"

#include <QTimer>

#include <algorithm>

namespace {

// Paints six buttons from two sides: show() colours the steady modules, while flash(), on a 400 ms
// timer, colours the voice-tracked ones and then calls show() for the rest. Both go through
// setColour(), which leaves a button alone when its sheet is already right. The state for a tick
// comes from shownNow, a default ShownState until setShownSource() replaces it. Clicks run the
// other way, through press() to toggleRequested, and change no colour here.
const int flashInterval = 400;

const QString &moduleSheet(int module, Shown::Colour colour)
{
    static const auto sheets = [] {
        std::array<std::array<QString, 3>, ModuleStrip::moduleCount> s;
        for (int m = 0; m < ModuleStrip::moduleCount; ++m)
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

ModuleStrip::ModuleStrip(QWidget *window, const std::array<QLabel *, moduleCount> &labels,
                         QObject *parent)
    : QObject(parent), captionLabels(labels), shownNow([] { return ShownState(); })
{
    for (int i = 0; i < moduleCount; ++i) {
        shownCaptions[i] = captionLabels[i]->text();
        buttons[i] = new myLabel(QString(), window);
        // Columns are 164 pixels apart: i = 2 puts the button at x = 381 and its caption at x =
        // 404.
        buttons[i]->setGeometry(53 + 164 * i, 546, 61, 61);
        buttons[i]->setButton(true);
        captionLabels[i]->setGeometry(76 + 164 * i, 581, 31, 20);
        connect(buttons[i], &myLabel::clicked, this, [this, i] { press(i); });
    }
    for (int i = 0; i < moduleCount; ++i)
        setColour(i, 0);
    timer = new QTimer(this);
    timer->setInterval(flashInterval);
    connect(timer, &QTimer::timeout, this, &ModuleStrip::flash);
}

void ModuleStrip::setShownSource(std::function<ShownState()> source)
{
    shownNow = std::move(source);
}

void ModuleStrip::setColour(int module, int32_t code)
{
    myLabel *button = buttons[module];
    const QString &sheet = moduleSheet(module, Shown::colourOf(code));
    // Every voice-track tick redraws all buttons; re-polishing an unchanged
    // style sheet would only cost time.
    if (button->styleSheet() != sheet)
        button->setStyleSheet(sheet);
}

void ModuleStrip::show(const ShownState &shown)
{
    for (int i = 0; i < moduleCount; ++i) {
        if (!shown.modules[i].voicetrack)
            setColour(i, shown.modules[i].colour);
    }
}

void ModuleStrip::setSources(const std::array<bool, ORVANE_SOURCE_COUNT> &flags)
{
    static const char *const sources[moduleCount] = {"MIC", "MIC", "USB", "USB", "USB", "VOIP"};
    for (int i = 0; i < moduleCount; ++i) {
        shownCaptions[i] = QLatin1String(flags[i] ? sources[i] : "LINE");
        captionLabels[i]->setText(shownCaptions[i]);
    }
}

void ModuleStrip::linkUp()
{
    timer->start();
}

void ModuleStrip::voicetrackFlagsChanged(bool online)
{
    // Starting a running timer would begin its interval again: flags arriving every 300 ms would
    // put off the 400 ms tick for as long as they came.
    if (online && !timer->isActive())
        timer->start();
}

void ModuleStrip::linkLost()
{
    timer->stop();
}

void ModuleStrip::flash()
{
    const ShownState shown = shownNow();
    for (int i = 0; i < moduleCount; ++i) {
        const ShownModule &m = shown.modules[i];
        // A module that is on alternates: its own colour while phase is false, codes[2] while it
        // is true. One that is off gets codes[2] in both phases, so it holds still.
        if (m.voicetrack)
            setColour(i, m.on && !phase ? m.colour : m.codes[2]);
    }
    phase = !phase;
    // Works on the same snapshot as the loop above, so a module that has just lost its voice-track
    // flag gets its steady colour back before the timer may stop below.
    show(shown);
    emit flashed(shown);
    // Without a voice-tracked module the tick has nothing to flash; the
    // console's next flags start it again.
    if (std::none_of(shown.modules.begin(), shown.modules.end(),
                     [](const ShownModule &m) { return m.voicetrack; }))
        timer->stop();
}

void ModuleStrip::press(int module)
{
    if (module >= 0 && module < moduleCount)
        emit toggleRequested(module);
}
