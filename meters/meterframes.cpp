// SPDX-License-Identifier: GPL-3.0-or-later
#include "meterframes.h"

#include "busmarks.h"
#include "consolelink.h"
#include "displaysettings.h"
#include "levelscale.h"
#include "monotonicclock.h"
#include "zelppmmeter.h"

#include <QBackingStore>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <optional>

namespace {

// A rise waits for the next frame only if that comes this soon.
const int64_t riseSlackNs = 9000000;

MeterBallistics scale()
{
    return MeterBallistics(LevelScale::floor, LevelScale::ceiling, MeterFrames::releaseStep,
                           MeterFrames::releaseIntervalNs);
}

// The first frame after a loss, posted behind the loss's repaint.
QEvent::Type lossFrameEvent()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

// Narrows a widget's rows (in window coordinates) to what its ancestors let
// show, and says whether they show only what the widget paints: nothing is
// stacked above them, not above the widget nor above any of its ancestors.
// A widget above may be see-through or shaped, so only Qt can compose them.
bool paintedAlone(const QWidget *widget, QRegion &rows)
{
    const QWidget *top = widget->window();
    // Every frame walks this for every bar: the rows' bounding box rules out
    // nearly every widget before the region itself is asked.
    QRect bounds = rows.boundingRect();
    for (const QWidget *child = widget; child != top; child = child->parentWidget()) {
        const QWidget *parent = child->parentWidget();
        const QPoint origin = parent->mapTo(top, QPoint());
        const QRect inside(origin, parent->size());
        if (!inside.contains(bounds)) {
            rows &= inside;
            bounds = rows.boundingRect();
        }
        // Later children are stacked above. The window's timers and other
        // objects among them are passed by without a look at their class,
        // which would cost more than the rest of this walk.
        const QObjectList &siblings = parent->children();
        for (int i = siblings.indexOf(const_cast<QWidget *>(child)) + 1; i < siblings.size(); ++i) {
            if (!siblings.at(i)->isWidgetType())
                continue;
            const QWidget *above = static_cast<const QWidget *>(siblings.at(i));
            if (above->isWindow() || !above->isVisible())
                continue;
            const QRect place = above->geometry().translated(origin);
            if (place.intersects(bounds) && rows.intersects(place))
                return false;
        }
    }
    return true;
}

} // namespace

MeterFrames::MeterFrames(QWidget *window, const std::array<ZELPPMMeter *, 4> &meters,
                         const ConsoleState &console, int64_t (*clock)(), QObject *parent)
    : QObject(parent), window(window), bars(meters), console(console),
      monotonicNs(clock), ballistics{{scale(), scale(), scale(), scale()}},
      framesPerSecond(DisplaySettings::mostFramesPerSecond)
{
    seenTargets.fill(LevelScale::floor);
    for (std::atomic<double> &level : shownLevel)
        level = LevelScale::floor;
    // Single shots aimed at the display's frames, stopped while every bar
    // rests.
    frameTimer = new QTimer(this);
    frameTimer->setObjectName(QStringLiteral("meterFrames"));
    frameTimer->setSingleShot(true);
    frameTimer->setTimerType(Qt::PreciseTimer);
    connect(frameTimer, &QTimer::timeout, this, &MeterFrames::run);
    for (ZELPPMMeter *bar : bars)
        bar->installEventFilter(this);
}

MeterFrames::~MeterFrames() = default;

void MeterFrames::setFrameRateLimit(int limit)
{
    framesPerSecond = limit;
    // The next frame takes it.
    displayChecked = false;
}

// A running frame clock picks the new targets up by itself, unless a bar
// rises and the next frame is too far off, or a bar begins to fall while the
// frames wait for another bar's next row; a resting one is started by any
// change.
void MeterFrames::levelsReported(const Levels &levels, int64_t at)
{
    // A new over is shown by the next frame, even if no bar moves for it.
    const bool oversChanged = busMarks && busMarks->reports().reported(levels);
    const bool running = framesRunning.load();
    const bool sparse = framesSparse.load();
    const int64_t wait = nextFrameAt.load() - at;
    // So is a readout raised, by a frame that comes soon anyway if there is one.
    bool wake = oversChanged ||
                ((!running || sparse) && busMarks && busMarks->reports().raisesReadout(levels));
    for (size_t i = 0; i < levels.size() && !wake; ++i) {
        const double target = ballistics[i].shownTarget(levels[i]);
        const double shown = shownLevel[i].load();
        wake = running ? (target > shown && (wait > riseSlackNs || wait <= 0)) ||
                             (target < shown && sparse)
                       : target != shown;
    }
    // At most one such frame waits in the GUI thread's queue.
    if (wake && !wakePending.exchange(true))
        QMetaObject::invokeMethod(
            this,
            [this] {
                wakePending = false;
                frame();
            },
            Qt::QueuedConnection);
}

void MeterFrames::reset()
{
    // Reports of the levels shown ask for no frame while every bar rests, and
    // stay unread. Read now, at their own times, they leave the floor below
    // to the loss: taken as a report, the floor would date the fall back to
    // the last report, and every bar would drop a second's release at once.
    takeReports(monotonicNs());
    if (framesRunning)
        return;
    // The bars fall from where they are, from the first frame on. The loss
    // repaints the window for its offline artwork, which takes a few frames'
    // time: posted behind that repaint, the first frame is not followed by a
    // step. A report that comes meanwhile is the newest and wins.
    QCoreApplication::postEvent(this, new QEvent(lossFrameEvent()), Qt::LowEventPriority);
}

void MeterFrames::customEvent(QEvent *event)
{
    if (event->type() == lossFrameEvent())
        frame();
}

// Reads the newest report once; a report that arrives while this runs is
// read by the next frame.
void MeterFrames::takeReports(int64_t now)
{
    const ConsoleState::Levels report = console.newestLevels();
    const bool reported = report.seq != seenSeq;
    if (reported)
        frameSlots.report(std::min(report.at, now), int((report.seq - seenSeq) / 2));
    seenSeq = report.seq;
    for (size_t i = 0; i < report.levels.size(); ++i) {
        // Targets set on this thread (the link lost) carry no report time.
        if (reported || report.levels[i] != seenTargets[i])
            ballistics[i].report(report.levels[i], reported ? std::min(report.at, now) : now);
        seenTargets[i] = report.levels[i];
    }
}

void MeterFrames::run()
{
    frame();
}

// The display's refresh period, at most 60 frames a second: a bar falls
// 13.3 dB a second, which a faster display would show no better.
int64_t MeterFrames::displayPeriod() const
{
    const QWindow *handle = window->windowHandle();
    const QScreen *screen = handle ? handle->screen() : QGuiApplication::primaryScreen();
    const qreal rate = screen ? screen->refreshRate() : 60.0;
    return int64_t(1e9 / std::clamp(rate, 24.0, qreal(DisplaySettings::mostFramesPerSecond)));
}

void MeterFrames::frame()
{
    const int64_t now = monotonicNs();
    // Looked up once a second, as the lookup costs a tenth of a frame: a
    // window moved to another screen takes its rate within a second.
    if (!displayChecked || now - displayCheckedNs >= 1000000000) {
        frameSlots.setDisplayPeriod(displayPeriod());
        // The most is the display's own rate, of any display here.
        frameSlots.setLeastSpacing(framesPerSecond < DisplaySettings::mostFramesPerSecond
                                       ? 1000000000 / framesPerSecond
                                       : 0);
        displayCheckedNs = now;
        displayChecked = true;
    }
    takeReports(now);
    // The earliest time at which a frame would show something new.
    int64_t due = MeterBallistics::never;
    Levels levels;
    for (size_t i = 0; i < bars.size(); ++i) {
        levels[i] = ballistics[i].levelAt(now);
        shownLevel[i] = levels[i];
        const ZEL::BarScale rows = bars[i]->barScale();
        due = std::min(
            due, ballistics[i].nextChange(now, [&rows](double db) { return rows.height(db); }));
    }
    ++framesRun;
    if (watchdog)
        watchdog->keepWatchdogAhead(now);
    // The marks hold and fall and the readouts clear on their own time:
    // they take every frame while they have one to keep.
    Levels holds{};
    const bool marking = busMarks && busMarks->marking();
    const bool holding = marking && busMarks->holdsPeaks();
    if (marking && busMarks->frame(now, holds))
        due = now;
    // Each meter once: its bar and its mark, the rows they change kept for
    // paintRows.
    for (size_t i = 0; i < bars.size(); ++i) {
        bars[i]->beginCollecting();
        bars[i]->showLevel(levels[i]);
        if (holding)
            bars[i]->setPeakHoldLevel(holds[i]);
    }
    paintRows();

    if (due == MeterBallistics::never) {
        framesRunning = false;
        framesSparse = false;
        // A report that came in meanwhile saw the clock running and asked
        // for no frame: look once more now that levelsReported sees it
        // stopped.
        if (console.levelSeq() == seenSeq) {
            frameTimer->stop();
            return;
        }
        due = now;
    }
    framesRunning = true;
    // Frames stay in their slots; those before the next change of a row
    // would draw what the screen shows already, so they are left out.
    // Falling through the flat part of the scale, a bar crosses a row only
    // every few frames.
    const int64_t slot = frameSlots.next(now);
    nextFrame = due > slot ? frameSlots.after(due - 1) : slot;
    framesSparse = nextFrame > slot;
    // A report that came in meanwhile saw the frames not yet sparse and may
    // have asked for none although it starts a fall: the next slot reads it.
    if (framesSparse && console.levelSeq() != seenSeq) {
        nextFrame = slot;
        framesSparse = false;
    }
    nextFrameAt = nextFrame;
    frameTimer->start(msUntil(nextFrame - now));
}

// The rows this frame changed, painted with one painter straight into the
// window's backing store and flushed at once: no update request, no walk of
// the widget tree, no paint event and painter for each meter. Rows that only
// Qt can compose (a widget above them, the window hidden or not yet at its
// new size) are scheduled as usual.
void MeterFrames::paintRows()
{
    std::array<QRegion, 4> rows;
    std::array<QPoint, 4> origins;
    QBackingStore *store = window->backingStore();
    const QWindow *handle = window->windowHandle();
    const bool direct = store && handle && handle->isExposed() && store->size() == window->size() &&
                        window->updatesEnabled();
    QRegion region;
    for (size_t i = 0; i < bars.size(); ++i) {
        rows[i] = bars[i]->endCollecting();
        if (rows[i].isEmpty())
            continue;
        origins[i] = bars[i]->mapTo(window, QPoint());
        QRegion shown = rows[i].translated(origins[i]);
        if (!direct || !bars[i]->isVisible() || bars[i]->graphicsEffect() ||
            !paintedAlone(bars[i], shown)) {
            bars[i]->update(rows[i]);
            rows[i] = QRegion();
            continue;
        }
        rows[i] = shown.translated(-origins[i]);
        region += shown;
    }
    if (region.isEmpty())
        return;
    store->beginPaint(region);
    // Most frames copy their rows from the meters' layers: a painter would
    // cost more to begin than the copies take.
    QPaintDevice *device = store->paintDevice();
    QImage *image = device->devType() == QInternal::Image ? static_cast<QImage *>(device) : nullptr;
    std::optional<QPainter> painter;
    for (size_t i = 0; i < bars.size(); ++i) {
        if (rows[i].isEmpty() || (image && bars[i]->copyRows(*image, origins[i], rows[i])))
            continue;
        if (!painter)
            painter.emplace(device);
        painter->setTransform(QTransform::fromTranslate(origins[i].x(), origins[i].y()));
        bars[i]->paintRows(*painter, rows[i]);
    }
    painter.reset();
    store->endPaint();
    if (!image || !putRows(*image, region))
        store->flush(region, window->windowHandle());
    emit drawn(region);
}

bool MeterFrames::putRows(const QImage &image, const QRegion &region)
{
    QWindow *handle = window->windowHandle();
    if (!rowFlush || !rowFlush->serves(handle, image)) {
        if (rowFlushWindow == handle->winId())
            return false;
        rowFlushWindow = handle->winId();
        rowFlush = XcbRowFlush::create(handle, image);
    }
    return rowFlush && rowFlush->put(image, region);
}

// The frames left out were left out for the rows of the old size: the next
// slot looks again.
void MeterFrames::resized()
{
    if (!framesRunning || !framesSparse)
        return;
    const int64_t now = monotonicNs();
    if (nextFrame <= now)
        return;
    nextFrame = std::min(nextFrame, frameSlots.next(now));
    framesSparse = false;
    nextFrameAt = nextFrame;
    frameTimer->start(msUntil(nextFrame - now));
}

bool MeterFrames::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize)
        resized();
    return QObject::eventFilter(watched, event);
}

void MeterFrames::rest()
{
    for (MeterBallistics &b : ballistics)
        b = scale();
    for (std::atomic<double> &level : shownLevel)
        level = LevelScale::floor;
    for (ZELPPMMeter *bar : bars)
        bar->showLevel(LevelScale::floor);
}
