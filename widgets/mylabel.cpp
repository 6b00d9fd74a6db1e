// SPDX-License-Identifier: GPL-3.0-or-later
#include "mylabel.h"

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
