// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "orvane_protocol.h"
#include "shownstate.h"

#include <QObject>
#include <QString>

#include <array>
#include <functional>

class QLabel;
class QTimer;
class QWidget;
class myLabel;

// The module strip: six buttons in the console's colours, voice-tracked ones
// flashing, their source captions beneath them. A press is only asked for
// (toggleRequested): the button follows the console's answer, so the screen
// never shows a state the console did not take.
class ModuleStrip : public QObject
{
    Q_OBJECT

public:
    static constexpr int moduleCount = 6;

    // Makes the buttons on the window, and places the form's caption labels,
    // module 1 first, beneath them.
    ModuleStrip(QWidget *window, const std::array<QLabel *, moduleCount> &captionLabels,
                QObject *parent = nullptr);

    // What the window shows now, asked at each tick of the flash: the
    // console's voice-track flags change no colour of their own, the next
    // tick picks them up.
    void setShownSource(std::function<ShownState()> source);

    // The steady colours. A voice-tracked button belongs to the flash;
    // redrawing it here would cut the flash short whenever a module message
    // arrives.
    void show(const ShownState &shown);

    // The console named its sources: a microphone, USB or VoIP input, or else
    // a line.
    void setSources(const std::array<bool, ORVANE_SOURCE_COUNT> &flags);
    // The captions as the console last gave them, module 1 first.
    const std::array<QString, moduleCount> &captions() const { return shownCaptions; }

    // The flash's tick runs while the link is up and a module is flagged.
    void linkUp();
    void voicetrackFlagsChanged(bool online);
    void linkLost();
    QTimer *flashTimer() const { return timer; }

    myLabel *button(int module) const { return buttons[module]; }

public slots:
    // One step of the flash, as its timer takes it.
    void flash();
    // As a click of a module's button does; anything but a module of the
    // strip asks for nothing.
    void press(int module);

signals:
    void toggleRequested(int module);
    // A tick redrew the strip: what it showed, for the names and the feeds.
    void flashed(const ShownState &shown);

private:
    void setColour(int module, int32_t code);

    std::array<myLabel *, moduleCount> buttons{};
    std::array<QLabel *, moduleCount> captionLabels{};
    std::array<QString, moduleCount> shownCaptions;
    std::function<ShownState()> shownNow;
    QTimer *timer = nullptr;
    // One phase for all modules, so that voice-tracked buttons blink
    // together. Starts false and is never reset: a link that comes back
    // resumes the flash where it was.
    bool phase = false;
};
