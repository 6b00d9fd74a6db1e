#include "zelppmmeter.h"

#include "zeldin.h"

#include <QPainter>

ZELPPMMeter::ZELPPMMeter(QWidget *parent)
    : QWidget(parent), dBPosition(-50.0), previousBarHeight(0), barHeight(0), zeroHeight(0),
      MindBPosition(-50.0), MaxdBPosition(5.0), SilenceDetectionEnable(false),
      SilenceDetectiondBPosition(-50.0), ReleasePerSecond(18.0), DINCurve(true),
      GradientBackground(true), GradientForground(false), MaxColor(255, 0, 0, 255),
      MinColor(0, 255, 0, 255), MaxBackgroundColor(64, 0, 0, 255),
      MinBackgroundColor(0, 64, 0, 255), dinLow(ZEL::dinValue(-50.0)),
      dinSpan(ZEL::dinValue(5.0) - ZEL::dinValue(-50.0)), dbSpan(55.0)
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
    if (db != SilenceDetectiondBPosition)
        SilenceDetectiondBPosition = db;
}

void ZELPPMMeter::loadBackgroundImage()
{
    const QString folder = qEnvironmentVariable(SkinEnvironmentVariable.toLatin1().constData());
    if (!backgroundImage.load(folder + QLatin1Char('/') + PPMMeterBackgroundFileName))
        backgroundImage = QImage();
}

bool ZELPPMMeter::CalculateMeter()
{
    return false;
}

void ZELPPMMeter::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
}
