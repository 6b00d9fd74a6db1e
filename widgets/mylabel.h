// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>

#include "zeltextpicture.h"

// A label that reports every mouse release as a click, for images on the
// artwork that act as buttons; and the window's headings, whose plain text
// at the sizes of a large screen is kept as a picture rather than filled
// anew as paths at every paint.
//
// A label made a button is also reached by Tab and clicked by Space or
// Enter, a screen reader sees a button with a press action, and it draws a
// focus mark while the keyboard is in use. It takes the focus from Tab and
// Backtab only: when its window gets the keyboard back (at the start, after
// a dialog) the focus goes to the window itself, where a stray key on a
// studio keyboard clicks nothing.
class myLabel : public QLabel
{
    Q_OBJECT

public:
    // For forms that create the label as a promoted widget.
    explicit myLabel(QWidget *parent = nullptr);
    myLabel(const QString &text, QWidget *parent);

    // Before the label is first shown: a screen reader's view of it is
    // made once.
    void setButton(bool on);
    bool isButton() const { return button; }
    // Emits clicked(), as a mouse release or Space does; for a screen
    // reader's press action.
    void click();

    bool focusMarkShown() const { return button && hasFocus() && keyboardInUse; }

    // What is held of the text's drawing, for tests.
    const ZELTextPicture &textPicture() const { return picture; }

signals:
    void clicked();

protected:
    bool event(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void paintContents(QPaintEvent *event);
    void showKeyboardUse(bool inUse);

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
    bool button = false;
    bool keyboardInUse = false;
};
