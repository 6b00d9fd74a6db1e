// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "micalert.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <cstdint>

class ConsoleState;
class QLabel;
class QTimer;

// How long the microphone has been open, on the label that shows it: the
// count, the display tick aimed at each whole second, the warning when the
// microphone is open too long (amber, then flashing), the name a screen
// reader asks for, and the count's start on the wall clock for the feeds.
// Reads the microphone's state from the console state; lives on the GUI
// thread.
class MicTimer : public QObject
{
    Q_OBJECT

public:
    // Hides the label until the console reports the microphone on: the
    // form's placeholder text must never show.
    MicTimer(QLabel *label, const ConsoleState &console, QObject *parent = nullptr);

    // The console's state has been asked for: the time is live from now
    // on. quietNs: how long the console has sent nothing.
    void stateRequested(int64_t quietNs);
    // The link is lost: the label hides and the tick rests until the state
    // is asked for again. The count is kept.
    void linkLost();
    // The console reported the microphone, on or off.
    void micReported();
    // The times of the warning; 0 turns a step off. Takes effect with the
    // next tick.
    void setAlertTimes(const MicAlertTimes &times);
    // Shows the time, and the warning, as they are now: the display tick.
    void tick();

    bool isLive() const { return live; }
    // Milliseconds since the epoch at which the shown time started; 0 while
    // the microphone shows off. Kept unless the wall clock moved.
    qint64 since();
    // The start kept for a count that goes on, also while none is shown.
    qint64 keptSince() const { return sinceMs; }
    const QElapsedTimer &count() const { return micElapsed; }
    // What a screen reader is told when it asks for the label's name.
    QString name() const;

    // Tests only: when set, stands in for the count's elapsed milliseconds.
    void setElapsedSource(qint64 (*source)()) { elapsedSource = source; }
    QTimer *displayTimer() const { return displayTick; }
    QTimer *alertTimer() const { return alertTick; }

signals:
    // A report was counted: what the feeds get may have changed.
    void counted();
    // The warning started (true) or ended.
    void warningChanged(bool warning);

private:
    bool micOn() const;
    qint64 openMs() const;
    int nameKind() const;
    void applyAlert(qint64 openMs);

    QLabel *label;
    const ConsoleState &console;
    // The label's own colours, for when no warning is shown.
    QString plainSheet;
    MicAlertTimes alertTimes;
    MicAlert alertShown = MicAlert::None;
    // The count, started when the state is asked for and again when the
    // microphone goes on.
    QElapsedTimer micElapsed;
    qint64 (*elapsedSource)() = nullptr;
    QTimer *displayTick = nullptr;
    QTimer *alertTick = nullptr;
    // The link is up or coming up: the microphone time is shown.
    bool live = false;
    // The count belongs to a microphone reported on: another "on" keeps it.
    bool counting = false;
    qint64 sinceMs = 0;
};
