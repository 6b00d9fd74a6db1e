// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shownstate.h"

#include <QObject>

#include <array>
#include <functional>

class QTimer;
class QWidget;
class myLabel;

// The window's right-hand column: the settings button at its top, then the
// seven signal lamps, of which NON STOP is also a button. The silence lamp
// blinks while the alarm lasts, and the programme meters' silence marks
// follow the console's silence detection.
class LampColumn : public QObject
{
    Q_OBJECT

public:
    using Lamps = std::array<QWidget *, Shown::LampCount>;

    // formLamps: the form's lamps in the column's order, with nullptr for
    // NON STOP, whose button the column makes on the window beside the
    // settings button.
    LampColumn(QWidget *window, const Lamps &formLamps, QObject *parent = nullptr);

    // What the window shows now, asked at each blink of the silence lamp.
    void setShownSource(std::function<ShownState()> source);

    // Every redraw sets all seven lamps and restarts the blink, lit.
    void show(const ShownState &shown);
    void linkLost();
    QTimer *silenceBlinkTimer() const { return blinkTimer; }

    // The programme meters marked for silence detection, left and right,
    // from the console's configuration; an unknown channel keeps the marks.
    std::array<bool, 2> markSilence(int32_t enabled, int32_t channel);
    const std::array<bool, 2> &silenceMarks() const { return marks; }

    QWidget *lamp(Shown::Lamp lamp) const { return widgets[lamp]; }
    const Lamps &lamps() const { return widgets; }
    myLabel *nonStopButton() const { return nonStop; }
    myLabel *settingsButton() const { return settings; }

public slots:
    // One blink of the silence lamp, as its timer takes it.
    void blinkSilence();

signals:
    void nonStopPressed();
    void settingsPressed();

private:
    Lamps widgets{};
    myLabel *settings = nullptr;
    myLabel *nonStop = nullptr;
    std::function<ShownState()> shownNow;
    QTimer *blinkTimer = nullptr;
    std::array<bool, 2> marks{};
};
