// SPDX-License-Identifier: GPL-3.0-or-later
#include "mylabel.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTextDocument>

myLabel::myLabel(QWidget *parent) : QLabel(parent) {}

myLabel::myLabel(const QString &text, QWidget *parent) : QLabel(parent, Qt::WindowFlags())
{
    setText(text);
}

void myLabel::mouseReleaseEvent(QMouseEvent *event)
{
    Q_UNUSED(event);
    emit clicked();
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
