// SPDX-License-Identifier: GPL-3.0-or-later
#include "mylabel.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTextDocument>

myLabel::myLabel(QWidget *parent) : QLabel(parent) {}

myLabel::myLabel(const QString &text, QWidget *parent) : QLabel(parent, Qt::WindowFlags())
{
    setText(text);
}

void myLabel::setButton(bool on)
{
    button = on;
    setFocusPolicy(on ? Qt::TabFocus : Qt::NoFocus);
}

void myLabel::click()
{
    emit clicked();
}

bool myLabel::event(QEvent *event)
{
    // Sent to every widget of a window that gets the keyboard, before the
    // window hands the focus back to its focus widget, or with none, to its
    // first button.
    if (button && event->type() == QEvent::WindowActivate) {
        QWidget *top = window();
        QWidget *focus = top->focusWidget();
        if (focus == this || !focus)
            top->setFocus(Qt::ActiveWindowFocusReason);
    }
    return QLabel::event(event);
}

void myLabel::mouseReleaseEvent(QMouseEvent *event)
{
    Q_UNUSED(event);
    showKeyboardUse(false);
    emit clicked();
}

void myLabel::keyPressEvent(QKeyEvent *event)
{
    const bool press = event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
                       event->key() == Qt::Key_Enter;
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (!button || !press || modifiers != Qt::NoModifier) {
        QLabel::keyPressEvent(event);
        return;
    }
    // A key held down clicks once: a module must not switch on and off.
    if (!event->isAutoRepeat()) {
        showKeyboardUse(true);
        emit clicked();
    }
    event->accept();
}

void myLabel::focusInEvent(QFocusEvent *event)
{
    // The window getting the keyboard back keeps the mark as it was.
    if (event->reason() != Qt::ActiveWindowFocusReason)
        showKeyboardUse(event->reason() == Qt::TabFocusReason ||
                        event->reason() == Qt::BacktabFocusReason);
    QLabel::focusInEvent(event);
    update();
}

void myLabel::focusOutEvent(QFocusEvent *event)
{
    QLabel::focusOutEvent(event);
    update();
}

void myLabel::showKeyboardUse(bool inUse)
{
    if (keyboardInUse != inUse) {
        keyboardInUse = inUse;
        update();
    }
}

// The labels QLabel draws with one call of its style's drawItemText into its
// contents: plain text, no frame, no indent, no mnemonic, nothing selectable.
bool myLabel::plainText() const
{
    if (text().isEmpty() || !pixmap(Qt::ReturnByValue).isNull() || movie() || buddy())
        return false;
    if (textFormat() == Qt::RichText ||
        (textFormat() == Qt::AutoText && Qt::mightBeRichText(text())))
        return false;
    if (textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard))
        return false;
    return frameWidth() == 0 && indent() <= 0;
}

void myLabel::paintEvent(QPaintEvent *event)
{
    paintContents(event);
    if (focusMarkShown()) {
        // Inside the label's own rectangle, which the window repaints with
        // it; drawn over the artwork's image, in the style's colour of a
        // selection.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal width = qMax(2.0, height() / 20.0);
        painter.setPen(QPen(palette().color(QPalette::Highlight), width));
        painter.drawRoundedRect(
            QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2), width * 2,
            width * 2);
    }
}

void myLabel::paintContents(QPaintEvent *event)
{
    if (!plainText()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    if (!ZELTextPicture::filledAsPaths(painter)) {
        painter.end();
        QLabel::paintEvent(event);
        return;
    }

    // As QLabel lays out and draws plain text.
    const QString shown = text();
    const Qt::LayoutDirection direction = shown.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    const int align =
        QStyle::visualAlignment(direction, alignment()) | (wordWrap() ? int(Qt::TextWordWrap) : 0) |
        (direction == Qt::LeftToRight ? Qt::TextForceLeftToRight : Qt::TextForceRightToLeft);
    const QRect lines = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    QFont font = this->font();
    font.resolve(QFont::AllPropertiesResolved);
    const Drawn now{shown,       font,        palette().color(foregroundRole()), lines, align,
                    isEnabled(), styleSheet()};
    if (!(now == drawn)) {
        picture.clear();
        drawn = now;
    }
    const auto draw = [&](QPainter &p) {
        p.setFont(font);
        drawFrame(&p);
        QStyleOption option;
        option.initFrom(this);
        style()->drawItemText(&p, lines, align, option.palette, isEnabled(), shown,
                              foregroundRole());
    };
    if (!picture.paint(painter, this, rect(), draw))
        draw(painter);
}
