// SPDX-License-Identifier: GPL-3.0-or-later
#include "mictimer.h"

#include "askedname.h"
#include "consolestate.h"

#include <QDateTime>
#include <QLabel>
#include <QStringList>
#include <QTime>
#include <QTimer>

#include <cstdlib>

namespace {

// The first tick after the state is asked for, before the microphone's
// report can have come.
const int firstTickMs = 100;
// The longest time without levels across which an open microphone's count
// is kept.
const int64_t keptAcrossNs = int64_t(10) * 1000000000;

const QString &alertSheet(MicAlert alert)
{
    static const QString amber = QStringLiteral("color: rgb(255, 160, 0);");
    static const QString hidden = QStringLiteral("color: rgba(0, 0, 0, 0);");
    return alert == MicAlert::FlashHidden ? hidden : amber;
}

// The time as the label shows it: whole seconds, and the hours start again
// after 24.
QTime shownTime(qint64 ms)
{
    return QTime(int((ms / 3600000) % 24), int((ms / 60000) % 60), int((ms / 1000) % 60));
}

// The shown time in words.
QString spokenTime(qint64 ms)
{
    const QTime time = shownTime(ms);
    QStringList parts;
    if (time.hour() > 0)
        parts << MicTimer::tr("%n hour(s)", nullptr, time.hour());
    if (time.minute() > 0)
        parts << MicTimer::tr("%n minute(s)", nullptr, time.minute());
    if (time.second() > 0 || parts.isEmpty())
        parts << MicTimer::tr("%n second(s)", nullptr, time.second());
    return parts.join(QLatin1Char(' '));
}

QTimer *preciseSingleShot(QObject *parent)
{
    auto *timer = new QTimer(parent);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    return timer;
}

} // namespace

MicTimer::MicTimer(QLabel *label, const ConsoleState &console, QObject *parent)
    : QObject(parent), label(label), console(console), plainSheet(label->styleSheet()),
      displayTick(preciseSingleShot(this)), alertTick(preciseSingleShot(this))
{
    // Without a link there is no tick, and the form's "time" would stay in
    // the clock face for good.
    label->hide();
    connect(displayTick, &QTimer::timeout, this, &MicTimer::tick);
    connect(alertTick, &QTimer::timeout, this, &MicTimer::tick);
    // The label's own name would be its text, news every second.
    label->setAccessibleName(tr("Microphone time"));
    AskedName::install(label, [this] { return name(); });
}

void MicTimer::stateRequested(int64_t quietNs)
{
    live = true;
    displayTick->start(firstTickMs);
    // A microphone that is on and reported on again keeps its count while the
    // link stays up and across a short blip: a presenter mid-sentence is no
    // newly opened microphone, and the too-long warning must not start over.
    // After a longer silence the console may have been restarted.
    if (!counting || quietNs > keptAcrossNs) {
        counting = false;
        micElapsed.start();
    }
}

void MicTimer::linkLost()
{
    live = false;
    displayTick->stop();
    label->hide();
}

void MicTimer::micReported()
{
    const bool on = micOn();
    if (on && !counting)
        micElapsed.restart();
    counting = on;
    emit counted();
    // Shown or hidden at once; from then on the display tick is aimed at
    // each whole second of the open time, when the text changes.
    if (live)
        tick();
}

void MicTimer::setAlertTimes(const MicAlertTimes &times)
{
    alertTimes = times;
}

void MicTimer::tick()
{
    const int namedBefore = nameKind();
    const bool on = micOn();
    label->setVisible(on);
    const qint64 ms = openMs();
    label->setText(shownTime(ms).toString(QStringLiteral("hh:mm:ss")));
    applyAlert(ms);
    if (nameKind() != namedBefore)
        AskedName::changed(label);
    if (!live)
        return;
    // Nothing changes while the microphone is off until the console says so.
    if (on)
        displayTick->start(int(1000 - ms % 1000));
    else
        displayTick->stop();
}

qint64 MicTimer::since()
{
    if (!micOn() || !micElapsed.isValid()) {
        // A count kept across a loss keeps its start for when the microphone
        // shows on again.
        if (!counting)
            sinceMs = 0;
        return 0;
    }
    // The wall clock's start of the time shown; kept unless it moved by more
    // than the rounding of two readings, so a redraw alone is no change.
    const qint64 start = QDateTime::currentMSecsSinceEpoch() - micElapsed.elapsed();
    if (sinceMs == 0 || std::llabs(start - sinceMs) > 500)
        sinceMs = start;
    return sinceMs;
}

// What a screen reader says of the microphone time: its state and, when
// asked, the time. The state changes the name's kind and is news; the time
// alone changes every second and is not.
QString MicTimer::name() const
{
    const QString time = spokenTime(openMs());
    switch (nameKind()) {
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

bool MicTimer::micOn() const
{
    return console.snapshot().micOn == 1;
}

qint64 MicTimer::openMs() const
{
    if (elapsedSource)
        return elapsedSource();
    return micElapsed.isValid() ? micElapsed.elapsed() : 0;
}

int MicTimer::nameKind() const
{
    if (label->isHidden())
        return 0;
    switch (alertShown) {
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

void MicTimer::applyAlert(qint64 openMs)
{
    const bool on = micOn();
    const MicAlert alert = on ? micAlert(openMs, alertTimes) : MicAlert::None;
    if (alert != alertShown) {
        const bool warnedBefore = alertShown != MicAlert::None;
        alertShown = alert;
        label->setStyleSheet(alert == MicAlert::None ? plainSheet : alertSheet(alert));
        if ((alert != MicAlert::None) != warnedBefore)
            emit warningChanged(!warnedBefore);
    }
    // The display tick comes at each whole second; the flash's edges are
    // 250 ms apart, so they get a timer of their own, aimed at each edge.
    const qint64 next = on ? msToNextMicAlertChange(openMs, alertTimes) : -1;
    if (next >= 0 && next < 1000)
        alertTick->start(int(next));
    else
        alertTick->stop();
}
