// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QRegion>
#include <QString>
#include <QWidget>

#include "zelbarscale.h"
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

    // Stores the level and, when the bar moved by a whole row, schedules a
    // repaint of only the rows that changed. Returns whether it moved.
    bool showLevel(double db);

    // From beginCollecting() to endCollecting(), the rows that showLevel()
    // and setPeakHoldLevel() change are kept for the caller to paint, with
    // paintRows(), instead of being scheduled: a driver that moves several
    // meters in one frame paints them all with one painter.
    void beginCollecting();
    QRegion endCollecting();
    // What paintEvent() paints for a region of the widget, with a painter
    // whose origin is the widget's top left corner.
    void paintRows(QPainter &painter, const QRegion &region);
    // The same pixels copied into an image of 32 bits a pixel (a window's
    // backing store) with the widget's top left corner at `at`, without a
    // painter. Returns false, having copied nothing, where only a painter
    // gives those pixels: a see-through background, the antialiased silence
    // line in the region, a scaled display, an image of another format.
    bool copyRows(QImage &image, const QPoint &at, const QRegion &region);

    // The bar's height that showLevel(db) would draw at the current size;
    // never less for a higher level.
    int barHeightFor(double db) const { return barScale().height(db); }
    // The same for any level, as a value that the caller may keep for as
    // long as the meter's size and range stay as they are.
    ZEL::BarScale barScale() const
    {
        return {MindBPosition, MaxdBPosition, DINCurve, dinLow, dinSpan, dbSpan, height()};
    }

    // The rows [first, last] whose pixels differ between two bar heights, as
    // a strip of the widget's width; empty when none differ.
    QRect changedRows(int fromHeight, int toHeight) const;

    // A thin mark at this level (peak hold); at or below the bottom of the
    // range there is none. Schedules a repaint of only the rows the mark
    // leaves and takes.
    void setPeakHoldLevel(double db);
    double getPeakHoldLevel() const { return peakHoldLevel; }
    // The mark's rows as a strip of the widget's width; empty when hidden.
    QRect peakHoldRows() const;

    int getBarHeight() const { return barHeight; }
    int getZeroHeight() const { return zeroHeight; }

public slots:
    void setdBPosition(double_db NewdBPosition);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // One fill of the bar: rows [top, bottom] drawn from one cached layer.
    // Fills are listed in paint order; a row covered by several shows the
    // layer of all of them together.
    struct Fill
    {
        int top;
        int bottom;
    };
    static constexpr int maxFills = 2;
    int fills(int height, Fill (&out)[maxFills]) const;
    const QImage &layer(int mask);
    template <typename Piece> void forEachPiece(const QRegion &region, Piece piece) const;
    void paintBackground(QPainter &painter) const;
    void paintFill(QPainter &painter, int index) const;
    void dropLayers();
    void rowsChanged(const QRect &rows);

    void updateRange();
    void updateSilenceHeight();
    void updatePeakHoldHeight();
    void loadBackgroundImage();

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
    double peakHoldLevel = -1e9;
    // Height of the peak hold mark's top row above the bottom edge; 0: none.
    int peakHoldHeight = 0;
    // The background with each combination of the bar's fills painted over
    // the whole height, by bit mask of the fills; built when first needed.
    QImage layers[1 << maxFills];
    // The zero row the solid background layer was built for.
    int layerZeroHeight = -1;
    bool collecting = false;
    QRegion collected;
};
