// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QRect>
#include <QString>
#include <QVector>
#include <QWidget>

#include <utility>

#include "zeltextpicture.h"

// The time of day on one line and the date under it, both centred, on a
// transparent background.
class ZELDigitalClock : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool TimeDisplay READ getTimeDisplay WRITE setTimeDisplay
                   DESIGNABLE true SCRIPTABLE true STORED true)
    Q_PROPERTY(QFont TimeDisplayFont READ getTimeDisplayFont WRITE setTimeDisplayFont
                   DESIGNABLE true SCRIPTABLE true STORED true)
    Q_PROPERTY(QColor TimeDisplayFontColor READ getTimeDisplayFontColor WRITE
                   setTimeDisplayFontColor DESIGNABLE true SCRIPTABLE true STORED true)
    Q_PROPERTY(bool DateDisplay READ getDateDisplay WRITE setDateDisplay
                   DESIGNABLE true SCRIPTABLE true STORED true)
    Q_PROPERTY(QFont DateDisplayFont READ getDateDisplayFont WRITE setDateDisplayFont
                   DESIGNABLE true SCRIPTABLE true STORED true)
    Q_PROPERTY(QColor DateDisplayFontColor READ getDateDisplayFontColor WRITE
                   setDateDisplayFontColor DESIGNABLE true SCRIPTABLE true STORED true)

public:
    explicit ZELDigitalClock(QWidget *parent = nullptr);
    ~ZELDigitalClock() override;

    bool getTimeDisplay() const { return TimeDisplay; }
    void setTimeDisplay(bool on);
    QFont getTimeDisplayFont() const { return TimeDisplayFont; }
    void setTimeDisplayFont(QFont font);
    QColor getTimeDisplayFontColor() const { return TimeDisplayFontColor; }
    void setTimeDisplayFontColor(QColor color);
    bool getDateDisplay() const { return DateDisplay; }
    void setDateDisplay(bool on);
    QFont getDateDisplayFont() const { return DateDisplayFont; }
    void setDateDisplayFont(QFont font);
    QColor getDateDisplayFontColor() const { return DateDisplayFontColor; }
    void setDateDisplayFontColor(QColor color);

    // The date line's format in the current language, as QDate::toString
    // takes it: languages differ in more than the names of days and months.
    static QString translatedDateFormat();
    // Whether the last paint copied the time from strips, for tests.
    bool drawsTimeFromStrips() const { return stripsShown; }

public slots:
    // Shows the clock source's present.
    void checkTime();
    void showTime(const QDateTime &now);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    static QRect inkBox(const QFontMetrics &metrics, const QRect &line, const QString &text);
    void layoutInk();
    const QVector<QRect> &stripsFor(const QString &text);
    bool drawTimeStrips(QPainter &painter, const QRegion &region, const QColor &color);
    void refreshTimeInk();

    bool TimeDisplay;
    QFont TimeDisplayFont;
    QColor TimeDisplayFontColor;
    bool DateDisplay;
    QFont DateDisplayFont;
    QColor DateDisplayFontColor;
    // translatedDateFormat(), once, not on every second.
    const QString dateFormat;
    QString timeText;
    QString dateText;
    // Where each text's glyphs may draw, and where the date's line begins,
    // for the current fonts, size and texts.
    QRect timeInk;
    QRect dateInk;
    int dateTop = 0;
    bool inkValid = false;
    // timeInk is of an earlier text: the strips decided the last repaint.
    bool timeInkStale = false;
    // The time's strips at large sizes, by place and character, for the
    // layout whose first strip lies at stripsAt, for stripColor and for the
    // device scale stripRatio.
    QHash<quint32, QImage> stripCache;
    // The strips of stripsText in the current layout, and whether the last
    // paint of the time drew from strips.
    QString stripsText;
    std::pair<int, Qt::LayoutDirection> stripsSetting;
    QVector<QRect> strips;
    bool stripsShown = false;
    QPoint stripsAt;
    QColor stripColor;
    qreal stripRatio = 0;
    // The date's line at large sizes, for the layout and for dateColor.
    ZELTextPicture datePicture;
    QColor dateColor;
};
