// SPDX-License-Identifier: GPL-3.0-or-later
// The meters' frames and the silence detection's marker on the programme
// meters. What a meter shows is a function of the level reports and the time
// (MeterBallistics); frames come in the slots of the reports' pace while a bar
// moves (FrameSlots), at once after a report that raises one off that pace,
// and not at all while every bar rests.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "zelppmmeter.h"

#include <QBackingStore>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <limits>
#include <optional>

namespace {

int msUntil(int64_t ns)
{
    return ns <= 0 ? 0 : int((ns + 999999) / 1000000);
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

// The display's refresh period, at most 60 frames a second: a bar falls
// 13.3 dB a second, which a faster display would show no better.
int64_t MainWindow::framePeriod() const
{
    const QWindow *window = windowHandle();
    const QScreen *screen = window ? window->screen() : QGuiApplication::primaryScreen();
    const qreal rate = screen ? screen->refreshRate() : 60.0;
    return int64_t(1e9 / std::clamp(rate, 24.0, qreal(DisplaySettings::mostFramesPerSecond)));
}

std::array<ZELPPMMeter *, 4> MainWindow::meters() const
{
    return {ui->ProgLeft, ui->ProgRight, ui->CrmLeft, ui->CrmRight};
}

void MainWindow::resetMeters()
{
    // Reports of the levels shown ask for no frame while every bar rests, and
    // stay unread. Read now, at their own times, they leave the floor below
    // to the loss: taken as a report, the floor would date the fall back to
    // the last report, and every bar would drop a second's release at once.
    if (meterReleaseTimer)
        takeLevelReports(monotonicNs());
    console.dropLevels();
    if (!meterReleaseTimer || framesRunning)
        return;
    // The bars fall from where they are, from the first frame on. The loss
    // repaints the window for its offline artwork, which takes a few frames'
    // time: posted behind that repaint, the first frame is not followed by a
    // step. A report that comes meanwhile is the newest and wins.
    QCoreApplication::postEvent(ui->ProgLeft, new QEvent(lossFrameEvent()), Qt::LowEventPriority);
}

QEvent::Type MainWindow::lossFrameEvent()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

// Reads the newest report once; a report that arrives while this runs is
// read by the next frame.
void MainWindow::takeLevelReports(int64_t now)
{
    const ConsoleState::Levels newest = console.newestLevels();
    const std::array<double, 4> &targets = newest.levels;
    const int64_t at = newest.at;
    const uint32_t seq = newest.seq;
    const bool reported = seq != seenLevelSeq;
    if (reported)
        frameSlots.report(std::min(at, now), int((seq - seenLevelSeq) / 2));
    seenLevelSeq = seq;
    for (size_t i = 0; i < targets.size(); ++i) {
        // Targets set on this thread (the link lost) carry no report time.
        if (reported || targets[i] != seenTargets[i])
            ballistics[i].report(targets[i], reported ? std::min(at, now) : now);
        seenTargets[i] = targets[i];
    }
}

void MainWindow::meterRelease()
{
    runFrame();
}

void MainWindow::frameNow()
{
    frameWakePending = false;
    runFrame();
}

void MainWindow::runFrame()
{
    const int64_t now = monotonicNs();
    // Looked up once a second, as the lookup costs a tenth of a frame: a
    // window moved to another screen takes its rate within a second.
    if (!displayChecked || now - displayCheckedNs >= 1000000000) {
        frameSlots.setDisplayPeriod(framePeriod());
        // The most is the display's own rate, of any display here.
        const int limit = display.meterFramesPerSecond;
        frameSlots.setLeastSpacing(limit < DisplaySettings::mostFramesPerSecond ? 1000000000 / limit
                                                                                : 0);
        displayCheckedNs = now;
        displayChecked = true;
    }
    takeLevelReports(now);
    link->keepWatchdogAhead(now);
    // The earliest time at which a frame would show something new.
    int64_t due = MeterBallistics::never;
    const std::array<ZELPPMMeter *, 4> bars = meters();
    for (ZELPPMMeter *bar : bars)
        bar->beginCollecting();
    for (size_t i = 0; i < bars.size(); ++i) {
        const double level = ballistics[i].levelAt(now);
        bars[i]->showLevel(level);
        shownLevel[i] = level;
        const ZELPPMMeter *bar = bars[i];
        due = std::min(
            due, ballistics[i].nextChange(now, [bar](double db) { return bar->barHeightFor(db); }));
    }

    double peaks[4];
    for (size_t i = 0; i < reportedPeaks.size(); ++i)
        peaks[i] = reportedPeaks[i].exchange(-std::numeric_limits<double>::infinity());
    // The peak marks hold and fall and the readouts clear on their own time:
    // they take every frame while they have one to keep.
    if (updateBusMarks(peaks))
        due = now;
    paintMeterRows();

    if (due == MeterBallistics::never) {
        framesRunning = false;
        framesSparse = false;
        // A report that came in meanwhile saw the clock running and asked
        // for no frame: look once more now that Callback sees it stopped.
        if (console.levelSeq() == seenLevelSeq) {
            meterReleaseTimer->stop();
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
    if (framesSparse && console.levelSeq() != seenLevelSeq) {
        nextFrame = slot;
        framesSparse = false;
    }
    nextFrameNs = nextFrame;
    meterReleaseTimer->start(msUntil(nextFrame - now));
}

// The rows this frame changed, painted with one painter straight into the
// window's backing store and flushed at once: no update request, no walk of
// the widget tree, no paint event and painter for each meter. Rows that only
// Qt can compose (a widget above them, the window hidden or not yet at its
// new size) are scheduled as usual.
void MainWindow::paintMeterRows()
{
    const std::array<ZELPPMMeter *, 4> bars = meters();
    std::array<QRegion, 4> rows;
    std::array<QPoint, 4> origins;
    QBackingStore *store = backingStore();
    const QWindow *window = windowHandle();
    const bool direct =
        store && window && window->isExposed() && store->size() == size() && updatesEnabled();
    QRegion region;
    for (size_t i = 0; i < bars.size(); ++i) {
        rows[i] = bars[i]->endCollecting();
        if (rows[i].isEmpty())
            continue;
        origins[i] = bars[i]->mapTo(this, QPoint());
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
    if (!image || !putMeterRows(*image, region))
        store->flush(region, windowHandle());
    emit metersDrawn(region);
}

bool MainWindow::putMeterRows(const QImage &image, const QRegion &region)
{
    QWindow *window = windowHandle();
    if (!rowFlush || !rowFlush->serves(window, image)) {
        if (rowFlushWindow == window->winId())
            return false;
        rowFlushWindow = window->winId();
        rowFlush = XcbRowFlush::create(window, image);
    }
    return rowFlush && rowFlush->put(image, region);
}

// The frames left out were left out for the rows of the old size: the next
// slot looks again.
void MainWindow::meterResized()
{
    if (!framesRunning || !framesSparse)
        return;
    const int64_t now = monotonicNs();
    if (nextFrame <= now)
        return;
    nextFrame = std::min(nextFrame, frameSlots.next(now));
    framesSparse = false;
    nextFrameNs = nextFrame;
    meterReleaseTimer->start(msUntil(nextFrame - now));
}

void MainWindow::onConfigSilenceDetection()
{
    const ConsoleState::Snapshot s = console.snapshot();
    const double threshold = double(s.silenceThreshold);
    ui->ProgLeft->setSilenceDetectiondBPosition(threshold);
    ui->ProgRight->setSilenceDetectiondBPosition(threshold);
    silenceMarks = Shown::silenceMarks(s.silenceEnabled, s.silenceChannel, silenceMarks);
    ui->ProgLeft->setSilenceDetectionEnable(silenceMarks[0]);
    ui->ProgRight->setSilenceDetectionEnable(silenceMarks[1]);
    ui->ProgLeft->update();
    ui->ProgRight->update();
    publishFeedState(shownNow());
}
