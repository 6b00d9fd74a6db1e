// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "clockcheck.h"
#include "eventcounter.h"
#include "orvanefake.h"
#include "zelbadge.h"

#include <QEvent>
#include <QObject>
#include <QTimer>

// Reaches the window's private state for the display tests.
struct MainWindowProbe
{
    static Ui::MainWindow *ui(MainWindow &w) { return w.ui; }
    static std::array<myLabel *, 6> &moduleButtons(MainWindow &w) { return w.moduleButtons; }
    static myLabel *nonStopButton(MainWindow &w) { return w.nonStopButton; }
    static myLabel *settingsButton(MainWindow &w) { return w.settingsButton; }
    static orvane_link *consoleHandle(MainWindow &w) { return w.consoleHandle; }

    static QPixmap &background(MainWindow &w) { return w.background; }
    static QPixmap &backgroundFill(MainWindow &w) { return w.backgroundFill; }
    static QPixmap &scaledBackground(MainWindow &w) { return w.scaledBackground; }
    static bool &backgroundRescale(MainWindow &w) { return w.backgroundRescale; }
    static const auto &designRects(MainWindow &w) { return w.designRects; }

    static auto &moduleOn(MainWindow &w) { return w.moduleOn; }
    static auto &moduleAlt(MainWindow &w) { return w.moduleAlt; }
    static auto &moduleColor(MainWindow &w) { return w.moduleColor; }
    static auto &moduleVoicetrack(MainWindow &w) { return w.moduleVoicetrack; }
    static auto &onAir1(MainWindow &w) { return w.onAir1; }
    static auto &onAir2(MainWindow &w) { return w.onAir2; }
    static auto &nonStop(MainWindow &w) { return w.nonStop; }
    static auto &micOn(MainWindow &w) { return w.micOn; }
    static auto &silenceAlarm(MainWindow &w) { return w.silenceAlarm; }
    static auto &crmMute(MainWindow &w) { return w.crmMute; }
    static auto &telRing(MainWindow &w) { return w.telRing; }
    static auto &silenceThreshold(MainWindow &w) { return w.silenceThreshold; }
    static auto &silenceChannel(MainWindow &w) { return w.silenceChannel; }
    static auto &silenceEnabled(MainWindow &w) { return w.silenceEnabled; }
    static auto &levelProgLeft(MainWindow &w) { return w.levelProgLeft; }
    static auto &levelProgRight(MainWindow &w) { return w.levelProgRight; }
    static auto &levelCrmLeft(MainWindow &w) { return w.levelCrmLeft; }
    static auto &levelCrmRight(MainWindow &w) { return w.levelCrmRight; }

    static QElapsedTimer &micElapsed(MainWindow &w) { return w.micElapsed; }
    static void setMicElapsedSource(MainWindow &w, qint64 (*source)())
    {
        w.micElapsedSource = source;
    }

    static ClockCheck *clockCheck(MainWindow &w) { return w.clockCheck; }
    static ZELBadge *clockWarning(MainWindow &w) { return w.clockWarning; }
    static ZELBadge *peakReadoutMark(MainWindow &w, int bus) { return w.peakReadoutMarks[bus]; }
    static ZELBadge *overMark(MainWindow &w, int bus) { return w.overMarks[bus]; }
    static void setDisplayClockSource(MainWindow &w, qint64 (*source)())
    {
        w.displayClockSource = source;
    }

    static QTimer *meterReleaseTimer(MainWindow &w) { return w.meterReleaseTimer; }
    static QTimer *silenceAlarmTimer(MainWindow &w) { return w.silenceAlarmTimer; }
    static QTimer *voicetrackTimer(MainWindow &w) { return w.voicetrackTimer; }
    static QTimer *micDisplayTimer(MainWindow &w) { return w.micDisplayTimer; }
    static QTimer *keepAliveTimer(MainWindow &w) { return w.keepAliveTimer; }

    // Nothing moves behind the test's back: the test drives every tick itself.
    static void stopTimers(MainWindow &w)
    {
        for (QTimer *t : {w.meterReleaseTimer, w.silenceAlarmTimer, w.voicetrackTimer,
                          w.micDisplayTimer, w.keepAliveTimer, w.micAlertTimer})
            t->stop();
        // The kernel's answer is the machine's; a test that needs one sets it.
        w.clockCheck->setQuery([] {
            KernelClock good;
            good.answered = true;
            good.hasErrorBound = true;
            good.maxErrorUs = 1000;
            return good;
        });
        w.clockCheck->check();
    }

    static void onRedrawModules(MainWindow &w) { w.onRedrawModules(); }
    static void onVoicetrack(MainWindow &w) { w.onVoicetrack(); }
    static void onModuleClicked(MainWindow &w) { w.onModuleClicked(); }
    static void onRedrawSignals(MainWindow &w) { w.onRedrawSignals(); }
    static void onSilenceAlarm(MainWindow &w) { w.onSilenceAlarm(); }
    static void onShowMicTimer(MainWindow &w) { w.onShowMicTimer(); }
    static void onHandleMicTimer(MainWindow &w) { w.onHandleMicTimer(); }
    static void onKeepAliveTimeout(MainWindow &w) { w.onKeepAliveTimeout(); }
    static void meterRelease(MainWindow &w) { w.meterRelease(); }
    static void setMonotonicNs(MainWindow &w, int64_t (*clock)()) { w.monotonicNs = clock; }
    static bool framesRunning(MainWindow &w) { return w.framesRunning; }
    static void resetMeters(MainWindow &w) { w.resetMeters(); }
    static void onConfigSilenceDetection(MainWindow &w) { w.onConfigSilenceDetection(); }
};

// The console sends one message: through the test double to the callback
// that the window registered, on the GUI thread, so the window's signals
// reach their slots at once.
template <typename T> bool consoleSends(uint32_t code, const T &payload)
{
    const auto *p = reinterpret_cast<const uint8_t *>(&payload);
    return OrvaneFake::deliver(code, std::vector<uint8_t>(p, p + sizeof payload));
}

inline std::vector<OrvaneFake::Call> callsOf(OrvaneFake::Function function)
{
    std::vector<OrvaneFake::Call> found;
    for (const OrvaneFake::Call &c : OrvaneFake::calls())
        if (c.function == function)
            found.push_back(c);
    return found;
}
