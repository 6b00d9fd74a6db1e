// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>

#include "zeltypes.h"

class QBrush;
class QPainter;

// A vertical bar meter for one audio channel: the level in dB rises from the
// bottom edge, on the DIN curve or linear in dB, over a two-colour background
// with an optional silence threshold line.
//
// The level is set from outside. CalculateMeter() turns level, range and
// height into pixel heights; paintEvent only paints those cached heights.
class ZELPPMMeter : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(double dBPosition READ getdBPosition WRITE setdBPosition
                   DESIGNABLE true SCRIPTABLE true STORED true)
    Q_PROPERTY(double MindBPosition READ getMindBPosition WRITE setMindBPosition
                   DESIGNABLE true SCRIPTABLE true STORED true)
    Q_PROPERTY(double MaxdBPosition READ getMaxdBPosition WRITE setMaxdBPosition
                   DESIGNABLE true SCRIPTABLE true STORED true)
    Q_PROPERTY(double ReleasePerSecond READ getReleasePerSecond WRITE setReleasePerSecond
                   DESIGNABLE true SCRIPTABLE true STORED true)
    Q_PROPERTY(bool DINCurve READ getDINCurve WRITE setDINCurve
                   DESIGNABLE true SCRIPTABLE true STORED true)
    Q_PROPERTY(bool GradientBackground READ getGradientBackground WRITE setGradientBackground
                   DESIGNABLE true SCRIPTABLE true STORED true)
    Q_PROPERTY(bool GradientForground READ getGradientForground WRITE setGradientForground
                   DESIGNABLE true SCRIPTABLE true STORED true)
    Q_PROPERTY(QColor MaxColor READ getMaxColor WRITE setMaxColor
                   DESIGNABLE true SCRIPTABLE true STORED true)
    Q_PROPERTY(QColor MinColor READ getMinColor WRITE setMinColor
                   DESIGNABLE true SCRIPTABLE true STORED true)
    Q_PROPERTY(QColor MaxBackgroundColor READ getMaxBackgroundColor WRITE setMaxBackgroundColor
                   DESIGNABLE true SCRIPTABLE true STORED true)
    Q_PROPERTY(QColor MinBackgroundColor READ getMinBackgroundColor WRITE setMinBackgroundColor
                   DESIGNABLE true SCRIPTABLE true STORED true)
    Q_PROPERTY(QString SkinEnvironmentVariable READ getSkinEnvironmentVariable WRITE
                   setSkinEnvironmentVariable DESIGNABLE true SCRIPTABLE true STORED true)
    Q_PROPERTY(QString PPMMeterBackgroundFileName READ getPPMMeterBackgroundFileName WRITE
                   setPPMMeterBackgroundFileName DESIGNABLE true SCRIPTABLE true STORED true)

public:
    explicit ZELPPMMeter(QWidget *parent = nullptr);
    ~ZELPPMMeter() override;

    double getdBPosition() const { return dBPosition; }
    // Stores the level without a repaint request, for a driver that repaints
    // only when CalculateMeter() reports a visible change.
    void storeLevel(double db) { dBPosition = db; }

    double getMindBPosition() const { return MindBPosition; }
    void setMindBPosition(double db);
    double getMaxdBPosition() const { return MaxdBPosition; }
    void setMaxdBPosition(double db);

    double getReleasePerSecond() const { return ReleasePerSecond; }
    void setReleasePerSecond(double value);

    bool getDINCurve() const { return DINCurve; }
    void setDINCurve(bool on);
    bool getGradientBackground() const { return GradientBackground; }
    void setGradientBackground(bool on);
    bool getGradientForground() const { return GradientForground; }
    void setGradientForground(bool on);

    const QColor &getMaxColor() const { return MaxColor; }
    virtual void setMaxColor(const QColor &color);
    const QColor &getMinColor() const { return MinColor; }
    virtual void setMinColor(const QColor &color);
    const QColor &getMaxBackgroundColor() const { return MaxBackgroundColor; }
    virtual void setMaxBackgroundColor(const QColor &color);
    const QColor &getMinBackgroundColor() const { return MinBackgroundColor; }
    virtual void setMinBackgroundColor(const QColor &color);

    QString getSkinEnvironmentVariable() const { return SkinEnvironmentVariable; }
    void setSkinEnvironmentVariable(const QString &name);
    QString getPPMMeterBackgroundFileName() const { return PPMMeterBackgroundFileName; }
    void setPPMMeterBackgroundFileName(const QString &fileName);

    // Not properties: whoever changes these schedules the repaint.
    bool getSilenceDetectionEnable() const { return SilenceDetectionEnable; }
    void setSilenceDetectionEnable(bool on);
    double getSilenceDetectiondBPosition() const { return SilenceDetectiondBPosition; }
    void setSilenceDetectiondBPosition(double db);

    // Clamps the level into the range and recomputes the cached heights for
    // the current widget height. Returns true when the bar height changed.
    bool CalculateMeter();

    int getBarHeight() const { return barHeight; }
    int getZeroHeight() const { return zeroHeight; }

public slots:
    void setdBPosition(double_db NewdBPosition);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void updateRange();
    void updateSilenceHeight();
    void loadBackgroundImage();
    void fillRows(QPainter &painter, int first, int last, const QBrush &brush) const;

    QImage backgroundImage;
    double dBPosition;
    int previousBarHeight;
    int barHeight;
    int zeroHeight;
    double MindBPosition;
    double MaxdBPosition;
    bool SilenceDetectionEnable;
    double SilenceDetectiondBPosition;
    double ReleasePerSecond;
    bool DINCurve;
    bool GradientBackground;
    bool GradientForground;
    QColor MaxColor;
    QColor MinColor;
    QColor MaxBackgroundColor;
    QColor MinBackgroundColor;
    QString SkinEnvironmentVariable;
    QString PPMMeterBackgroundFileName;
    double dinLow;
    double dinSpan;
    double dbSpan;
    // Height of the silence line above the bottom edge, kept ready for paint.
    int silenceHeight;
};
