// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>

// A label that reports every mouse release as a click, for images on the
// artwork that act as buttons.
class myLabel : public QLabel
{
    Q_OBJECT

public:
    // For forms that create the label as a promoted widget.
    explicit myLabel(QWidget *parent = nullptr);
    myLabel(const QString &text, QWidget *parent);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};
