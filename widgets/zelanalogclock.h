// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QPixmap>
#include <QPolygon>
#include <QRegion>
#include <QTransform>
#include <QVector>
#include <QWidget>

// The face of a studio clock without a background: hour and minute ticks, a
// ring of second dots, two pointers near the rim, an optional end-time marker
// with a fifteen-second count-down arc and an optional count-down arc from
// 12 o'clock. It draws in a 200 by 200 unit dial space centred on the widget.
class ZELAnalogClock : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool HourLines READ getHourLines WRITE setHourLines
                   DESIGNABLE true SCRIPTABLE true STORED true)
    Q_PROPERTY(int HourLinesLength READ getHourLinesLength WRITE setHourLinesLength
                   DESIGNABLE true SCRIPTABLE true STORED true)
    Q_PROPERTY(int HourLinesWidth READ getHourLinesWidth WRITE setHourLinesWidth
                   DESIGNABLE true SCRIPTABLE true STORED true)
    Q_PROPERTY(QColor HourLinesColor READ getHourLinesColor WRITE setHourLinesColor
                   DESIGNABLE true SCRIPTABLE true STORED true)
    Q_PROPERTY(bool MinuteLines READ getMinuteLines WRITE setMinuteLines
                   DESIGNABLE true SCRIPTABLE true STORED true)
    Q_PROPERTY(int MinuteLinesLength READ getMinuteLinesLength WRITE setMinuteLinesLength
                   DESIGNABLE true SCRIPTABLE true STORED true)
    Q_PROPERTY(int MinuteLinesWidth READ getMinuteLinesWidth WRITE setMinuteLinesWidth
                   DESIGNABLE true SCRIPTABLE true STORED true)
    Q_PROPERTY(QColor MinuteLinesColor READ getMinuteLinesColor WRITE setMinuteLinesColor
                   DESIGNABLE true SCRIPTABLE true STORED true)
    Q_PROPERTY(bool SecondDots READ getSecondDots WRITE setSecondDots
                   DESIGNABLE true SCRIPTABLE true STORED true)
    Q_PROPERTY(bool SecondDotsCountDown READ getSecondDotsCountDown WRITE setSecondDotsCountDown
                   DESIGNABLE true SCRIPTABLE true STORED true)
    Q_PROPERTY(
        int DotSize READ getDotSize WRITE setDotSize DESIGNABLE true SCRIPTABLE true STORED true)
    Q_PROPERTY(QColor DotColor READ getDotColor WRITE setDotColor
                   DESIGNABLE true SCRIPTABLE true STORED true)
    Q_PROPERTY(bool Hands READ getHands WRITE setHands DESIGNABLE true SCRIPTABLE true STORED true)
    Q_PROPERTY(QColor HourHandColor READ getHourHandColor WRITE setHourHandColor
                   DESIGNABLE true SCRIPTABLE true STORED true)
    Q_PROPERTY(int HourHandBorder READ getHourHandBorder WRITE setHourHandBorder
                   DESIGNABLE true SCRIPTABLE true STORED true)
    Q_PROPERTY(int HourHandLength READ getHourHandLength WRITE setHourHandLength
                   DESIGNABLE true SCRIPTABLE true STORED true)
    Q_PROPERTY(int HourHandWidth READ getHourHandWidth WRITE setHourHandWidth
                   DESIGNABLE true SCRIPTABLE true STORED true)
    Q_PROPERTY(QColor MinuteHandColor READ getMinuteHandColor WRITE setMinuteHandColor
                   DESIGNABLE true SCRIPTABLE true STORED true)
    Q_PROPERTY(int MinuteHandBorder READ getMinuteHandBorder WRITE setMinuteHandBorder
                   DESIGNABLE true SCRIPTABLE true STORED true)
    Q_PROPERTY(int MinuteHandLength READ getMinuteHandLength WRITE setMinuteHandLength
                   DESIGNABLE true SCRIPTABLE true STORED true)
    Q_PROPERTY(int MinuteHandWidth READ getMinuteHandWidth WRITE setMinuteHandWidth
                   DESIGNABLE true SCRIPTABLE true STORED true)
    Q_PROPERTY(
        bool EndTime READ getEndTime WRITE setEndTime DESIGNABLE true SCRIPTABLE true STORED true)
    Q_PROPERTY(int EndTimeLength READ getEndTimeLength WRITE setEndTimeLength
                   DESIGNABLE true SCRIPTABLE true STORED true)
    Q_PROPERTY(int EndTimeWidth READ getEndTimeWidth WRITE setEndTimeWidth
                   DESIGNABLE true SCRIPTABLE true STORED true)
    Q_PROPERTY(int EndTimeHour READ getEndTimeHour WRITE setEndTimeHour
                   DESIGNABLE true SCRIPTABLE true STORED true)
    Q_PROPERTY(int EndTimeMinute READ getEndTimeMinute WRITE setEndTimeMinute
                   DESIGNABLE true SCRIPTABLE true STORED true)
    Q_PROPERTY(int EndTimeSecond READ getEndTimeSecond WRITE setEndTimeSecond
                   DESIGNABLE true SCRIPTABLE true STORED true)
    Q_PROPERTY(QColor EndTimeColor READ getEndTimeColor WRITE setEndTimeColor
                   DESIGNABLE true SCRIPTABLE true STORED true)
    Q_PROPERTY(float CountDownTime READ getCountDownTime WRITE setCountDownTime
                   DESIGNABLE true SCRIPTABLE true STORED true)
    Q_PROPERTY(int CountDownWidth READ getCountDownWidth WRITE setCountDownWidth
                   DESIGNABLE true SCRIPTABLE true STORED true)
    Q_PROPERTY(int CountDownSpacing READ getCountDownSpacing WRITE setCountDownSpacing
                   DESIGNABLE true SCRIPTABLE true STORED true)
    Q_PROPERTY(QColor CountDownColor READ getCountDownColor WRITE setCountDownColor
                   DESIGNABLE true SCRIPTABLE true STORED true)

public:
    explicit ZELAnalogClock(QWidget *parent = nullptr);
    ~ZELAnalogClock() override;

    bool getHourLines() const { return HourLines; }
    void setHourLines(bool value);
    int getHourLinesLength() const { return HourLinesLength; }
    void setHourLinesLength(int value);
    int getHourLinesWidth() const { return HourLinesWidth; }
    void setHourLinesWidth(int value);
    QColor getHourLinesColor() const { return HourLinesColor; }
    void setHourLinesColor(QColor value);
    bool getMinuteLines() const { return MinuteLines; }
    void setMinuteLines(bool value);
    int getMinuteLinesLength() const { return MinuteLinesLength; }
    void setMinuteLinesLength(int value);
    int getMinuteLinesWidth() const { return MinuteLinesWidth; }
    void setMinuteLinesWidth(int value);
    QColor getMinuteLinesColor() const { return MinuteLinesColor; }
    void setMinuteLinesColor(QColor value);
    bool getSecondDots() const { return SecondDots; }
    void setSecondDots(bool value);
    bool getSecondDotsCountDown() const { return SecondDotsCountDown; }
    void setSecondDotsCountDown(bool value);
    int getDotSize() const { return DotSize; }
    void setDotSize(int value);
    QColor getDotColor() const { return DotColor; }
    void setDotColor(QColor value);
    bool getHands() const { return Hands; }
    void setHands(bool value);
    QColor getHourHandColor() const { return HourHandColor; }
    void setHourHandColor(QColor value);
    int getHourHandBorder() const { return HourHandBorder; }
    void setHourHandBorder(int value);
    int getHourHandLength() const { return HourHandLength; }
    void setHourHandLength(int value);
    int getHourHandWidth() const { return HourHandWidth; }
    void setHourHandWidth(int value);
    QColor getMinuteHandColor() const { return MinuteHandColor; }
    void setMinuteHandColor(QColor value);
    int getMinuteHandBorder() const { return MinuteHandBorder; }
    void setMinuteHandBorder(int value);
    int getMinuteHandLength() const { return MinuteHandLength; }
    void setMinuteHandLength(int value);
    int getMinuteHandWidth() const { return MinuteHandWidth; }
    void setMinuteHandWidth(int value);
    bool getEndTime() const { return EndTime; }
    void setEndTime(bool value);
    int getEndTimeLength() const { return EndTimeLength; }
    void setEndTimeLength(int value);
    int getEndTimeWidth() const { return EndTimeWidth; }
    void setEndTimeWidth(int value);
    int getEndTimeHour() const { return EndTimeHour; }
    void setEndTimeHour(int value);
    int getEndTimeMinute() const { return EndTimeMinute; }
    void setEndTimeMinute(int value);
    int getEndTimeSecond() const { return EndTimeSecond; }
    void setEndTimeSecond(int value);
    QColor getEndTimeColor() const { return EndTimeColor; }
    void setEndTimeColor(QColor value);
    float getCountDownTime() const { return CountDownTime; }
    void setCountDownTime(float value);
    int getCountDownWidth() const { return CountDownWidth; }
    void setCountDownWidth(int value);
    int getCountDownSpacing() const { return CountDownSpacing; }
    void setCountDownSpacing(int value);
    QColor getCountDownColor() const { return CountDownColor; }
    void setCountDownColor(QColor value);

    // What lies beneath the clock, drawn first: the clock's size of the
    // picture from origin on (in the picture's own units). The picture is
    // shared, not copied, so it may be a whole image its owner keeps anyway,
    // such as the window's artwork. With one the clock covers every pixel
    // itself and nothing beneath it is drawn again each second; it must be
    // handed again after the clock moves or changes size. A null pixmap
    // leaves the clock transparent.
    void setBackdrop(const QPixmap &picture, QPoint origin = QPoint());
    QPixmap getBackdrop() const { return backdrop; }
    QPoint getBackdropOrigin() const { return backdropOrigin; }

    // The end the marker stands for, seen at the displayed time: the seconds
    // until it (0 in its own second), or -1 while none is marked (the marker
    // off, or a daily end that has passed). An hourly end is always the next
    // one, at most an hour ahead.
    qint64 endSecondsLeft() const;
    // That end's time of day; invalid while none is marked.
    QTime nextEndTime() const;
    // Less than an hour ahead, where the marker's place on the dial alone
    // says which end it is; a daily end further ahead sits at the same place.
    bool endWithinHour() const;

signals:
    // The second of the end time has come, while the marker is shown.
    void endTimeReached();
    // What the three above say has changed other than by the seconds
    // running down: an end set, moved or gone, or come within the hour.
    void endTimeChanged();

public slots:
    // Shows the clock source's present.
    void checkTime();
    void showTime(const QDateTime &now);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void faceChanged();
    void endTimeSet();
    // Returns whether it told one.
    bool tellEndTimeChange();
    void tellNameChanged();
    QTransform dialTransform() const;
    QRect dotShape() const;
    QVector<QRect> dotBounds() const;
    QRegion secondRegion() const;
    QRect handBounds(double degrees, const QPolygon &shape) const;
    QRegion handRegion(double degrees, const QPolygon &shape) const;
    // Of the lines at the turns in tickTurns.
    QVector<QRect> tickBounds() const;
    QPixmap newLayer() const;
    void buildCaches();

    // What changes only with a property or the size: where each tick line
    // lies, and the ring of dots of which each second shows a part, kept dot
    // by dot (each dot's piece of the ring, placed at dotPlaces). Neither the
    // ticks nor the face are kept as layers of the clock's size: each would
    // cost 1.8 MB at 1920 x 1080, and a second's paint draws only the few
    // lines its region meets.
    QVector<QRect> tickRects;
    // The dial turned by each line's angle, one step of 6 degrees at a time.
    QVector<QTransform> tickTurns;
    QVector<QPixmap> dotsCache;
    QVector<QPointF> dotPlaces;
    QVector<QRect> dotRects;
    bool dotsApart = false;
    QPixmap backdrop;
    QPoint backdropOrigin;
    // What endTimeChanged last told: the end, invalid for none, and whether
    // it was within the hour.
    QTime toldEnd;
    bool toldWithinHour = false;
    QDate day;

    bool HourLines;
    int HourLinesLength;
    int HourLinesWidth;
    QColor HourLinesColor;
    bool MinuteLines;
    int MinuteLinesLength;
    int MinuteLinesWidth;
    QColor MinuteLinesColor;
    bool SecondDots;
    bool SecondDotsCountDown;
    int DotSize;
    QColor DotColor;
    bool Hands;
    QColor HourHandColor;
    int HourHandBorder;
    int HourHandLength;
    int HourHandWidth;
    QColor MinuteHandColor;
    int MinuteHandBorder;
    int MinuteHandLength;
    int MinuteHandWidth;
    int hour;
    int minute;
    int second;
    bool EndTime;
    int EndTimeLength;
    int EndTimeWidth;
    int EndTimeHour;
    int EndTimeMinute;
    int EndTimeSecond;
    QColor EndTimeColor;
    float CountDownTime;
    int CountDownWidth;
    int CountDownSpacing;
    QColor CountDownColor;
};
