// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "consolestate.h"
#include "frameslots.h"
#include "meterballistics.h"
#include "xcbrowflush.h"

#include <QObject>
#include <QRegion>
#include <QWidget>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

class BusMarks;
class ConsoleLink;
class QTimer;
class ZELPPMMeter;

// The four meters' frames. What a bar shows is a function of the level
// reports and the time (MeterBallistics); frames come in the slots of the
// reports' pace while a bar moves (FrameSlots), at once after a report that
// raises one off that pace, and not at all while every bar rests. A frame
// paints the rows that changed straight into the window's backing store and
// puts them on the screen itself (XcbRowFlush where it can), with no paint
// event; rows that only Qt can compose are left to it.
class MeterFrames : public QObject
{
    Q_OBJECT

public:
    // Programme left and right, control room left and right.
    using Levels = std::array<double, 4>;

    // The meters' release: a bar falls by at most one step in each
    // interval, 13.3 dB a second, down to the scale's floor.
    static constexpr double releaseStep = 0.133;
    static constexpr int64_t releaseIntervalNs = 10000000;

    // The meters are children of window; the frames read the newest levels
    // from console, and their times are those of clock, as the reports'.
    MeterFrames(QWidget *window, const std::array<ZELPPMMeter *, 4> &meters,
                const ConsoleState &console, int64_t (*clock)(), QObject *parent = nullptr);
    ~MeterFrames() override;

    // The reporting thread, once for each report: these levels came at `at`.
    // The bus marks' reports take it; asks for a frame before the next
    // regular one where that one would come too late, or where a mark
    // changed.
    void levelsReported(const Levels &levels, int64_t at);

    // The link is lost: every bar falls from where it stands to the floor,
    // from the next frame on. Called before the console state's levels
    // drop to the floor; a report that comes after this is the newest.
    void reset();

    // The operator's limit of the frames per second; the display's own rate
    // at DisplaySettings::mostFramesPerSecond.
    void setFrameRateLimit(int framesPerSecond);

    // The marks that every report goes to, and every frame while they show
    // any: they give the frame the peak hold marks, which it draws with the
    // bars. None by default.
    void setBusMarks(BusMarks *marks) { busMarks = marks; }
    // The link whose watchdog every frame keeps ahead of the newest report,
    // so that the watchdog wakes the program only when the reports stop.
    void setWatchdog(ConsoleLink *link) { watchdog = link; }

    void setClock(int64_t (*clock)()) { monotonicNs = clock; }
    int64_t now() const { return monotonicNs(); }

    // One frame, now: the newest report, each bar's level, the marks, each
    // meter's bar and hold mark, their rows on the screen, the next slot.
    void frame();

    // Tests and benchmarks.
    QTimer *timer() const { return frameTimer; }
    bool running() const { return framesRunning; }
    int64_t nextFrameNs() const { return nextFrameAt; }
    const FrameSlots &frameTimes() const { return frameSlots; }
    bool putsRowsToX11() const { return rowFlush != nullptr; }
    // The frames run so far.
    quint64 frameCount() const { return framesRun; }
    // Every bar and its ballistics on the floor at once, no fall to wait for.
    void rest();

signals:
    // A frame has painted these rows of the meters (in the window's
    // coordinates) and flushed them to the screen itself, with no paint event.
    void drawn(const QRegion &rows);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void customEvent(QEvent *event) override;

private:
    void takeReports(int64_t now);
    void run();
    void paintRows();
    bool putRows(const QImage &image, const QRegion &region);
    void resized();
    int64_t displayPeriod() const;

    QWidget *window;
    std::array<ZELPPMMeter *, 4> bars;
    const ConsoleState &console;
    int64_t (*monotonicNs)();
    BusMarks *busMarks = nullptr;
    ConsoleLink *watchdog = nullptr;
    quint64 framesRun = 0;
    QTimer *frameTimer = nullptr;

    std::array<MeterBallistics, 4> ballistics;
    uint32_t seenSeq = 0;
    Levels seenTargets{};
    FrameSlots frameSlots;
    int framesPerSecond;
    bool displayChecked = false;
    int64_t displayCheckedNs = 0;
    int64_t nextFrame = 0;
    // The rows straight to the X11 window, made once for each native window
    // (none where it cannot serve).
    std::unique_ptr<XcbRowFlush> rowFlush;
    WId rowFlushWindow = 0;

    // Written on the GUI thread, read by levelsReported on any: the levels
    // on screen and the frame clock's state.
    std::array<std::atomic<double>, 4> shownLevel;
    std::atomic<bool> framesRunning{false};
    // The next frame is beyond the next one of the display's: a report that
    // starts a fall must ask for the frames again.
    std::atomic<bool> framesSparse{false};
    std::atomic<int64_t> nextFrameAt{0};
    std::atomic<bool> wakePending{false};
};
