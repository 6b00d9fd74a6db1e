// SPDX-License-Identifier: GPL-3.0-or-later
// Proportional scaling: the artwork and every widget of the form follow the
// window's size, and the window paints the scaled artwork beneath them.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "clockface.h"
#include "linkbanner.h"
#include "mylabel.h"
#include "zelanalogclock.h"
#include "zelbadge.h"
#include "zeldigitalclock.h"
#include "zelppmmeter.h"

#include <QFont>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QResizeEvent>

namespace {

const int designWidth = 986;
const int designHeight = 650;

// Where the scaled artwork lands: centred, margins truncated toward zero.
QRect artworkPlace(QSize window, QSize artwork)
{
    return QRect(
        QPoint((window.width() - artwork.width()) / 2, (window.height() - artwork.height()) / 2),
        artwork);
}

} // namespace

// Geometry is left alone here on purpose: a resize is usually followed by
// more of them while the user drags, and scaling two full-window images per
// event would make the drag stutter. The paint that follows does the work once.
void MainWindow::resizeEvent(QResizeEvent *event)
{
    windowSize = event->size();
    backgroundRescale = true;
}

void MainWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (backgroundRescale)
        rescale();
    paintArtwork(painter);
}

void MainWindow::paintArtwork(QPainter &painter) const
{
    // Before the first rescale, or if the texture did not load, the plain
    // window background, as the toolkit would have drawn it.
    if (!QRect(QPoint(0, 0), scaledFillSize).contains(rect()))
        painter.fillRect(rect(), palette().window());
    if (!scaledBackgroundFill.isNull())
        painter.drawPixmap(0, 0, scaledBackgroundFill);
    for (const auto &margin : scaledFillMargins)
        painter.drawPixmap(margin.first, margin.second);
    painter.drawPixmap(artworkPlace(windowSize, scaledBackground.size()).topLeft(),
                       scaledBackground);
}

std::array<QWidget *, MainWindow::scaledWidgetCount> MainWindow::scaledWidgets() const
{
    ZELBadge *const readouts[2] = {marks->peakReadoutMark(0), marks->peakReadoutMark(1)};
    ZELBadge *const overs[2] = {marks->overMark(0), marks->overMark(1)};
    return {ui->ProgLeft,      ui->ProgRight,    ui->CrmLeft,       ui->CrmRight,
            ui->AnalogClock,   ui->DigitalClock, ui->proglabel,     ui->crmlabel,
            ui->timelabel,     ui->signalslabel, ui->footerlabel,   settingsButton,
            moduleButtons[0],  moduleButtons[1], moduleButtons[2],  moduleButtons[3],
            moduleButtons[4],  moduleButtons[5], ui->label_src_1,   ui->label_src_2,
            ui->label_src_3,   ui->label_src_4,  ui->label_src_5,   ui->label_src_6,
            ui->label_telring, ui->label_onair1, ui->label_onair2,  nonStopButton,
            ui->label_silence, ui->label_micon,  ui->label_crmmute, ui->label_mictime,
            clock->warning(),  readouts[0],      readouts[1],       overs[0],
            overs[1],          linkBanner,       clock->endTimeText()};
}

void MainWindow::recordDesignRects()
{
    const auto widgets = scaledWidgets();
    for (size_t i = 0; i < widgets.size(); ++i)
        designRects[i] = widgets[i]->geometry();
}

void MainWindow::rescale()
{
    const int w = windowSize.width();
    const int h = windowSize.height();
    // Before the first resize event there is no size to scale to; wait for it.
    if (w <= 0 || h <= 0)
        return;
    // Read as images, not as pixmaps from a file: those the toolkit would keep
    // in its pixmap cache, the whole point of not keeping them here. Without
    // the artwork the layout waits, as there is nothing to fit it to.
    QPixmap background = QPixmap::fromImage(QImage(artworkFile));
    if (background.isNull())
        return;

    // The old images go first, and the texture is cut down to its margins
    // before the artwork is scaled, so a resize never holds two sets at once.
    // The clock shares the scaled artwork.
    ui->AnalogClock->setBackdrop(QPixmap());
    scaledBackground = QPixmap();
    scaledBackgroundFill = QPixmap();
    scaledFillMargins.clear();
    {
        const QPixmap fill =
            QPixmap::fromImage(QImage(fillFile))
                .scaled(windowSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        scaledFillSize = fill.isNull() ? QSize() : windowSize;
        // Every clock tick and every moving child repaints the window beneath
        // it; an opaque artwork hides the texture, so only its margins are
        // kept and drawn rather than the whole of it blended in and painted over.
        if (background.hasAlphaChannel()) {
            scaledBackgroundFill = fill;
        } else if (!fill.isNull()) {
            const QSize artwork = background.size().scaled(windowSize, Qt::KeepAspectRatio);
            const QRegion margins =
                QRegion(fill.rect()).subtracted(artworkPlace(windowSize, artwork));
            for (const QRect &margin : margins)
                scaledFillMargins.emplace_back(margin.topLeft(), fill.copy(margin));
        }
    }
    scaledBackground = background.scaled(windowSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    background = QPixmap();

    // Single precision throughout, and S truncated the way the image scaling
    // truncates it, so the widgets land on the artwork's printed marks.
    float scaleFactor;
    int left = 0;
    int top = 0;
    const float ratio = float(w) / float(h);
    if (double(ratio) > double(designWidth) / designHeight) {
        const int s = h * designWidth / designHeight;
        scaleFactor = (float(h) / 650.0f + float(s) / 986.0f) * 0.5f;
        left = (w - s) / 2;
    } else {
        const int s = w * designHeight / designWidth;
        scaleFactor = (float(s) / 650.0f + float(w) / 986.0f) * 0.5f;
        top = (h - s) / 2;
    }
    const auto t = [scaleFactor](int v) { return int(float(v) * scaleFactor); };

    const auto widgets = scaledWidgets();
    for (size_t i = 0; i < widgets.size(); ++i) {
        const QRect &r = designRects[i];
        widgets[i]->setGeometry(left + t(r.x()), top + t(r.y()), t(r.width()), t(r.height()));
    }

    QFont heading = ui->proglabel->font();
    heading.setPointSize(t(15));
    ui->proglabel->setFont(heading);
    ui->crmlabel->setFont(heading);
    ui->timelabel->setFont(heading);
    ui->signalslabel->setFont(heading);

    QFont footer = ui->footerlabel->font();
    footer.setPointSize(t(10));
    ui->footerlabel->setFont(footer);

    QFont caption = ui->label_src_1->font();
    caption.setPointSize(t(10));
    for (QLabel *label : {ui->label_src_1, ui->label_src_2, ui->label_src_3, ui->label_src_4,
                          ui->label_src_5, ui->label_src_6})
        label->setFont(caption);

    QFont timer = ui->label_mictime->font();
    timer.setPointSize(t(12));
    ui->label_mictime->setFont(timer);

    QFont time = ui->DigitalClock->getTimeDisplayFont();
    time.setPointSize(t(40));
    ui->DigitalClock->setTimeDisplayFont(time);
    QFont date = ui->DigitalClock->getDateDisplayFont();
    date.setPointSize(t(24));
    ui->DigitalClock->setDateDisplayFont(date);

    for (ZELPPMMeter *meter : {ui->ProgLeft, ui->ProgRight, ui->CrmLeft, ui->CrmRight})
        meter->CalculateMeter();

    // The clock repaints every second; with its piece of the artwork it
    // covers its pixels itself, and the window is not drawn again beneath it.
    // An opaque artwork beneath the whole clock is shared with it as it is;
    // only otherwise does the clock get a picture of its own.
    ZELAnalogClock *clock = ui->AnalogClock;
    const QRect piece(clock->mapTo(this, QPoint()) -
                          artworkPlace(windowSize, scaledBackground.size()).topLeft(),
                      clock->size());
    if (!scaledBackground.hasAlphaChannel() && scaledBackground.rect().contains(piece)) {
        clock->setBackdrop(scaledBackground, piece.topLeft());
    } else {
        const qreal pixelRatio = devicePixelRatioF();
        QPixmap beneath(clock->size() * pixelRatio);
        beneath.setDevicePixelRatio(pixelRatio);
        {
            QPainter painter(&beneath);
            painter.translate(-clock->mapTo(this, QPoint()));
            paintArtwork(painter);
        }
        clock->setBackdrop(beneath);
    }

    backgroundRescale = false;
    update();
}
