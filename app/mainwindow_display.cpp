// The window's display: proportional scaling and the painted artwork, the
// module strip, the signal lamps, the microphone timer and the meter
// ballistics. Everything here runs on the GUI thread and reads the console
// state that Callback writes from the library's thread.
#include "lamps.h"
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "mylabel.h"
#include "zeldigitalclock.h"
#include "zelppmmeter.h"

#include <QFont>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QResizeEvent>
#include <QTime>
#include <QTimer>

namespace {

const int designWidth = 986;
const int designHeight = 650;
const double meterFloor = -50.0;
const int silenceAlarmInterval = 400;

struct Lamp
{
    QString active;
    QString inactive;
};

} // namespace

// Built once, so that a redraw only hands out shared strings.
const QString &lampSheet(LampIndex index, bool active)
{
    static const std::array<Lamp, LampCount> lamps = {{
        {QStringLiteral("image: url(:/resources/png/OrvaneMeterIcons2/signals/phone-active.png);"),
         QStringLiteral(
             "image: url(:/resources/png/OrvaneMeterIcons2/signals/phone-inactive.png);")},
        {QStringLiteral("image: url(:/resources/png/OrvaneMeterIcons2/signals/onair1-active.png);"),
         QStringLiteral(
             "image: url(:/resources/png/OrvaneMeterIcons2/signals/onair1-inactive.png);")},
        {QStringLiteral("image: url(:/resources/png/OrvaneMeterIcons2/signals/onair2-active.png);"),
         QStringLiteral(
             "image: url(:/resources/png/OrvaneMeterIcons2/signals/onair2-inactive.png);")},
        {QStringLiteral(
             "image: url(:/resources/png/OrvaneMeterIcons2/signals/nonstop-active.png);"),
         QStringLiteral(
             "image: url(:/resources/png/OrvaneMeterIcons2/signals/nonstop-inactive.png);")},
        {QStringLiteral(
             "image: url(:/resources/png/OrvaneMeterIcons2/signals/silence-active.png);"),
         QStringLiteral(
             "image: url(:/resources/png/OrvaneMeterIcons2/signals/silence-inactive.png);")},
        {QStringLiteral("image: url(:/resources/png/OrvaneMeterIcons2/signals/micon-active.png);"),
         QStringLiteral(
             "image: url(:/resources/png/OrvaneMeterIcons2/signals/micon-inactive.png);")},
        {QStringLiteral(
             "image: url(:/resources/png/OrvaneMeterIcons2/signals/crmmute-active.png);"),
         QStringLiteral(
             "image: url(:/resources/png/OrvaneMeterIcons2/signals/crmmute-inactive.png);")},
    }};
    return active ? lamps[index].active : lamps[index].inactive;
}

namespace {

// A console flag is set only when it equals 1; 0, 2 and anything else are off.
// Every signal message redraws all seven lamps; a new style sheet, even an
// equal one, re-polishes the label and decodes its image again, so only a
// lamp whose state changed gets one.
void setLamp(QWidget *label, LampIndex index, int32_t field)
{
    const QString &sheet = lampSheet(index, field == 1);
    if (label->styleSheet() != sheet)
        label->setStyleSheet(sheet);
}

const QString &moduleSheet(int module, Color_t color)
{
    static const auto sheets = [] {
        std::array<std::array<QString, 3>, 6> s;
        const char *const words[3] = {"red", "green", "grey"};
        for (int m = 0; m < 6; ++m)
            for (int c = 0; c < 3; ++c)
                s[m][c] = QStringLiteral(
                              "image: url(:/resources/png/OrvaneMeterIcons2/sunken/%1-%2.png);")
                              .arg(m + 1)
                              .arg(QLatin1String(words[c]));
        return s;
    }();
    const int c = color == 1 ? 0 : color == 2 ? 1 : 2;
    return sheets[module][c];
}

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
    if (backgroundRescale && !background.isNull())
        rescale();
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

std::array<QWidget *, 32> MainWindow::scaledWidgets() const
{
    return {ui->ProgLeft,      ui->ProgRight,    ui->CrmLeft,       ui->CrmRight,
            ui->AnalogClock,   ui->DigitalClock, ui->proglabel,     ui->crmlabel,
            ui->timelabel,     ui->signalslabel, ui->footerlabel,   settingsButton,
            moduleButtons[0],  moduleButtons[1], moduleButtons[2],  moduleButtons[3],
            moduleButtons[4],  moduleButtons[5], ui->label_src_1,   ui->label_src_2,
            ui->label_src_3,   ui->label_src_4,  ui->label_src_5,   ui->label_src_6,
            ui->label_telring, ui->label_onair1, ui->label_onair2,  nonStopButton,
            ui->label_silence, ui->label_micon,  ui->label_crmmute, ui->label_mictime};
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

    // The old images go first, and the texture is cut down to its margins
    // before the artwork is scaled, so a resize never holds two sets at once.
    scaledBackground = QPixmap();
    scaledBackgroundFill = QPixmap();
    scaledFillMargins.clear();
    {
        const QPixmap fill =
            backgroundFill.scaled(windowSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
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

    backgroundRescale = false;
    update();
}

void MainWindow::initModuleIcons()
{
    for (int i = 0; i < int(moduleButtons.size()); ++i)
        setModuleColor(i, 0);
}

void MainWindow::setModuleColor(Module_t module, Color_t color)
{
    if (module < 0 || module >= int(moduleButtons.size()))
        return;
    QWidget *button = moduleButtons[module];
    const QString &sheet = moduleSheet(module, color);
    // Every voice-track tick redraws all buttons; re-polishing an unchanged
    // style sheet would only cost time.
    if (button->styleSheet() != sheet)
        button->setStyleSheet(sheet);
}

Color_t MainWindow::steadyModuleColor(Module_t module) const
{
    if (moduleOn[module] != 1)
        return moduleColor[module][2];
    return moduleAlt[module] == 1 ? moduleColor[module][1] : moduleColor[module][0];
}

// A voice-tracked button belongs to the flash; redrawing it here would cut
// the flash short whenever a module message arrives.
void MainWindow::onRedrawModules()
{
    for (Module_t i = 0; i < Module_t(moduleOn.size()); ++i) {
        if (i < Module_t(moduleButtons.size()) && moduleVoicetrack[i] != 0)
            continue;
        setModuleColor(i, steadyModuleColor(i));
    }
}

void MainWindow::onVoicetrack()
{
    // One phase for all modules, so that voice-tracked buttons blink together.
    static bool vt = false;
    for (Module_t i = 0; i < Module_t(moduleButtons.size()); ++i) {
        if (moduleVoicetrack[i] == 0)
            continue;
        const Color_t off = moduleColor[i][2];
        const Color_t color = moduleOn[i] == 1 && !vt ? steadyModuleColor(i) : off;
        setModuleColor(i, color);
    }
    vt = !vt;
    onRedrawModules();
}

// The button does not change colour here: it follows the console's answer,
// so the screen never shows a state the console did not take.
void MainWindow::onModuleClicked()
{
    auto *label = qobject_cast<myLabel *>(sender());
    if (!label)
        return;
    for (int i = 0; i < int(moduleButtons.size()); ++i) {
        if (moduleButtons[i] == label) {
            orvane_remote_on(consoleHandle, i, 2);
            return;
        }
    }
}

void MainWindow::onRedrawSignals()
{
    setLamp(ui->label_onair1, OnAir1, onAir1);
    setLamp(ui->label_onair2, OnAir2, onAir2);
    setLamp(nonStopButton, NonStop, nonStop);
    if (silenceAlarm == 1) {
        setLamp(ui->label_silence, Silence, 1);
        silenceAlarmTimer->start(silenceAlarmInterval);
    } else {
        silenceAlarmTimer->stop();
        setLamp(ui->label_silence, Silence, 0);
    }
    setLamp(ui->label_micon, MicOn, micOn);
    setLamp(ui->label_crmmute, CrmMute, crmMute);
    setLamp(ui->label_telring, TelRing, telRing);
}

void MainWindow::onNonStopClicked()
{
    orvane_remote_non_stop(consoleHandle, 2);
}

// The silence lamp blinks while the alarm lasts: a steady lamp in a column of
// seven is easy to overlook, and dead air is the one alarm nobody may miss.
// Every redraw lights it and restarts the tick, so each blink starts lit.
void MainWindow::onSilenceAlarm()
{
    if (silenceAlarm != 1)
        return;
    const bool lit = ui->label_silence->styleSheet() == lampSheet(Silence, true);
    setLamp(ui->label_silence, Silence, lit ? 0 : 1);
}

void MainWindow::onHandleMicTimer()
{
    if (micOn == 1)
        micElapsed.restart();
}

void MainWindow::onShowMicTimer()
{
    ui->label_mictime->setVisible(micOn == 1);
    qint64 ms = 0;
    if (micElapsedSource)
        ms = micElapsedSource();
    else if (micElapsed.isValid())
        ms = micElapsed.elapsed();
    const int hours = int((ms / 3600000) % 24);
    const int minutes = int((ms / 60000) % 60);
    const int seconds = int((ms / 1000) % 60);
    ui->label_mictime->setText(QTime(hours, minutes, seconds).toString(QStringLiteral("hh:mm:ss")));
}

void MainWindow::resetMeters()
{
    levelProgLeft = meterFloor;
    levelProgRight = meterFloor;
    levelCrmLeft = meterFloor;
    levelCrmRight = meterFloor;
}

void MainWindow::CalculatePPMRelease(ZELPPMMeter *meter, double *target)
{
    const double current = meter->getdBPosition();
    if (!(current > meterFloor || *target > meterFloor))
        return;
    float delta = float(*target - current);
    if (delta < -meterReleaseStep)
        delta = float(-meterReleaseStep);
    if (delta == 0.0f)
        return;
    meter->storeLevel(current + delta);
    // Repaint only when the bar moved by a whole pixel: a hundred ticks a
    // second on four meters would otherwise repaint them all the time.
    if (meter->CalculateMeter())
        meter->update();
}

void MainWindow::meterRelease()
{
    // Each target is loaded once, so a report arriving mid-step cannot give
    // one meter two different targets within the same tick.
    double target = levelProgLeft;
    CalculatePPMRelease(ui->ProgLeft, &target);
    target = levelProgRight;
    CalculatePPMRelease(ui->ProgRight, &target);
    target = levelCrmLeft;
    CalculatePPMRelease(ui->CrmLeft, &target);
    target = levelCrmRight;
    CalculatePPMRelease(ui->CrmRight, &target);
}

void MainWindow::onConfigSilenceDetection()
{
    const double threshold = double(silenceThreshold.load());
    ui->ProgLeft->setSilenceDetectiondBPosition(threshold);
    ui->ProgRight->setSilenceDetectiondBPosition(threshold);
    if (silenceEnabled == 1) {
        switch (silenceChannel) {
        case 0:
            ui->ProgLeft->setSilenceDetectionEnable(true);
            ui->ProgRight->setSilenceDetectionEnable(false);
            break;
        case 1:
            ui->ProgLeft->setSilenceDetectionEnable(false);
            ui->ProgRight->setSilenceDetectionEnable(true);
            break;
        case 2:
            ui->ProgLeft->setSilenceDetectionEnable(true);
            ui->ProgRight->setSilenceDetectionEnable(true);
            break;
        default:
            // An unknown selection keeps the channels as they are; the
            // threshold above still moves.
            break;
        }
    } else {
        ui->ProgLeft->setSilenceDetectionEnable(false);
        ui->ProgRight->setSilenceDetectionEnable(false);
    }
    ui->ProgLeft->update();
    ui->ProgRight->update();
}
