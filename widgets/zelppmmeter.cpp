// SPDX-License-Identifier: GPL-3.0-or-later
#include "zelppmmeter.h"

#include "zeldin.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

ZELPPMMeter::ZELPPMMeter(QWidget *parent)
    : QWidget(parent), dBPosition(-50.0), previousBarHeight(0), barHeight(0), zeroHeight(0),
      MindBPosition(-50.0), MaxdBPosition(5.0), SilenceDetectionEnable(false),
      SilenceDetectiondBPosition(-50.0), ReleasePerSecond(18.0), DINCurve(true),
      GradientBackground(true), GradientForground(false), MaxColor(255, 0, 0, 255),
      MinColor(0, 255, 0, 255), MaxBackgroundColor(64, 0, 0, 255),
      MinBackgroundColor(0, 64, 0, 255), dinLow(ZEL::dinValue(-50.0)),
      dinSpan(ZEL::dinValue(5.0) - ZEL::dinValue(-50.0)), dbSpan(55.0), silenceHeight(0)
{
    loadBackgroundImage();
    setAttribute(Qt::WA_OpaquePaintEvent);
    setWindowTitle(tr("PPM Meter"));
    resize(16, 200);
}

ZELPPMMeter::~ZELPPMMeter() = default;

void ZELPPMMeter::setdBPosition(double_db NewdBPosition)
{
    dBPosition = NewdBPosition;
    update();
}

void ZELPPMMeter::setMindBPosition(double db)
{
    if (db != MindBPosition) {
        MindBPosition = db;
        updateRange();
        update();
    }
}

void ZELPPMMeter::setMaxdBPosition(double db)
{
    if (db != MaxdBPosition) {
        MaxdBPosition = db;
        updateRange();
        update();
    }
}

void ZELPPMMeter::updateRange()
{
    dinLow = ZEL::dinValue(MindBPosition);
    dinSpan = ZEL::dinValue(MaxdBPosition) - dinLow;
    dbSpan = MaxdBPosition - MindBPosition;
    updateSilenceHeight();
}

// The threshold line follows the DIN curve whatever DINCurve says, and is not
// clamped: the console may set a threshold outside the meter's range.
void ZELPPMMeter::updateSilenceHeight()
{
    silenceHeight = ZEL::dinHeight(SilenceDetectiondBPosition, dinLow, dinSpan, height());
}

void ZELPPMMeter::setReleasePerSecond(double value)
{
    if (value != ReleasePerSecond)
        ReleasePerSecond = value;
}

void ZELPPMMeter::setDINCurve(bool on)
{
    if (on != DINCurve) {
        DINCurve = on;
        update();
    }
}

void ZELPPMMeter::setGradientBackground(bool on)
{
    if (on != GradientBackground) {
        GradientBackground = on;
        update();
    }
}

void ZELPPMMeter::setGradientForground(bool on)
{
    if (on != GradientForground) {
        GradientForground = on;
        update();
    }
}

void ZELPPMMeter::setMaxColor(const QColor &color)
{
    MaxColor = color;
    update();
}

void ZELPPMMeter::setMinColor(const QColor &color)
{
    MinColor = color;
    update();
}

void ZELPPMMeter::setMaxBackgroundColor(const QColor &color)
{
    MaxBackgroundColor = color;
    update();
}

void ZELPPMMeter::setMinBackgroundColor(const QColor &color)
{
    MinBackgroundColor = color;
    update();
}

void ZELPPMMeter::setSkinEnvironmentVariable(const QString &name)
{
    if (name != SkinEnvironmentVariable) {
        SkinEnvironmentVariable = name;
        loadBackgroundImage();
        update();
    }
}

void ZELPPMMeter::setPPMMeterBackgroundFileName(const QString &fileName)
{
    if (fileName != PPMMeterBackgroundFileName) {
        PPMMeterBackgroundFileName = fileName;
        loadBackgroundImage();
        update();
    }
}

void ZELPPMMeter::setSilenceDetectionEnable(bool on)
{
    if (on != SilenceDetectionEnable)
        SilenceDetectionEnable = on;
}

void ZELPPMMeter::setSilenceDetectiondBPosition(double db)
{
    if (db != SilenceDetectiondBPosition) {
        SilenceDetectiondBPosition = db;
        updateSilenceHeight();
    }
}

void ZELPPMMeter::loadBackgroundImage()
{
    const QString folder =
        QString::fromUtf8(qgetenv(SkinEnvironmentVariable.toLatin1().constData()));
    if (!backgroundImage.load(folder + QLatin1Char('/') + PPMMeterBackgroundFileName))
        backgroundImage = QImage();
}

bool ZELPPMMeter::CalculateMeter()
{
    // NaN passes both comparisons below; the driver would then keep a NaN
    // level for ever, so it rests on the floor instead.
    if (std::isnan(dBPosition) || dBPosition < MindBPosition)
        dBPosition = MindBPosition;
    if (dBPosition > MaxdBPosition)
        dBPosition = MaxdBPosition;

    const double h = height();
    if (!(MaxdBPosition > MindBPosition)) {
        // An empty or inverted range has no scale to show a bar on.
        barHeight = 0;
        zeroHeight = 0;
    } else if (DINCurve) {
        barHeight = ZEL::dinHeight(dBPosition, dinLow, dinSpan, h);
        zeroHeight = ZEL::truncPixels(((1.0 - dinLow) * h) / dinSpan);
    } else {
        barHeight = ZEL::truncPixels(std::trunc((dBPosition - MindBPosition) * h) / dbSpan);
        zeroHeight = ZEL::truncPixels(std::trunc(-MindBPosition * h) / dbSpan);
    }
    updateSilenceHeight();

    if (barHeight == previousBarHeight)
        return false;
    previousBarHeight = barHeight;
    return true;
}

void ZELPPMMeter::fillRows(QPainter &painter, int first, int last, const QBrush &brush) const
{
    if (last >= first)
        painter.fillRect(QRect(0, first, width(), last - first + 1), brush);
}

void ZELPPMMeter::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    const int h = height();
    const int half = static_cast<int>(h * 0.5 + 0.5);

    // Every fill is a whole-pixel rectangle, which antialiasing would leave
    // exactly as it is, only through the rasterizer's slow path: a falling bar
    // repaints at every release tick, so that is several times the cost of
    // the whole paint. Only the silence line needs it.
    QPainter painter(this);
    painter.setPen(Qt::NoPen);

    if (!backgroundImage.isNull())
        painter.drawImage(QPoint(0, 0), backgroundImage);

    // Both gradients hold their Min colour from the middle row down and reach
    // their Max colour at the top edge.
    QLinearGradient backgroundGradient(0, half, 0, 0);
    backgroundGradient.setColorAt(0, MinBackgroundColor);
    backgroundGradient.setColorAt(1, MaxBackgroundColor);
    QLinearGradient barGradient(0, half, 0, 0);
    barGradient.setColorAt(0, MinColor);
    barGradient.setColorAt(1, MaxColor);

    if (GradientBackground) {
        fillRows(painter, half, 2 * half - 1, MinBackgroundColor);
        fillRows(painter, 0, half - 1, backgroundGradient);
    } else {
        fillRows(painter, h - zeroHeight, h - 1, MinBackgroundColor);
        fillRows(painter, 0, h - zeroHeight - 1, MaxBackgroundColor);
    }

    if (GradientForground) {
        fillRows(painter, h - std::min(barHeight, half + 2), h - 1, MinColor);
        if (barHeight > half)
            fillRows(painter, 2 * half - barHeight, half - 1, barGradient);
    } else if (barHeight <= zeroHeight) {
        fillRows(painter, h - barHeight, h - 1, MinColor);
    } else {
        fillRows(painter, h - zeroHeight, h - 1, MinColor);
        fillRows(painter, h - barHeight, h - zeroHeight - 1, MaxColor);
    }

    if (SilenceDetectionEnable) {
        painter.setRenderHint(QPainter::Antialiasing);
        const int y = h - silenceHeight;
        painter.setPen(
            QPen(QBrush(QColor(255, 0, 0)), 3.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.drawLine(0, y, width(), y);
    }
}
