// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>

#include "zeltextpicture.h"

// A label that reports every mouse release as a click, for images on the
// artwork that act as buttons; and the window's headings, whose plain text
// at the sizes of a large screen is kept as a picture rather than filled
// anew as paths at every paint.
class myLabel : public QLabel
{
    Q_OBJECT

public:
    // For forms that create the label as a promoted widget.
    explicit myLabel(QWidget *parent = nullptr);
    myLabel(const QString &text, QWidget *parent);

    // What is held of the text's drawing, for tests.
    const ZELTextPicture &textPicture() const { return picture; }

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // Everything the text's drawing depends on, beyond the pixel ratio,
    // which the picture watches itself: QLabel's setters cannot be
    // overridden, so each paint compares.
    struct Drawn
    {
        QString text;
        QFont font;
        QColor color;
        QRect rect;
        int flags = 0;
        bool enabled = true;
        QString styleSheet;
        bool operator==(const Drawn &o) const
        {
            return text == o.text && font == o.font && color == o.color && rect == o.rect &&
                   flags == o.flags && enabled == o.enabled && styleSheet == o.styleSheet;
        }
    };
    bool plainText() const;

    ZELTextPicture picture;
    Drawn drawn;
};
