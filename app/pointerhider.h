// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

class QWidget;

// Hides the mouse pointer over one window while it rests there, and shows it
// again at the first motion: a kiosk screen shows no pointer in the middle of
// the meters. Over the program's other windows, the settings dialog above
// all, the pointer always shows: that is where it is needed.
class PointerHider : public QObject
{
    Q_OBJECT

public:
    explicit PointerHider(QWidget *window, int restMs = 3000);
    ~PointerHider() override;

    bool isHidden() const { return hidden; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void hide();
    void show();

    QPointer<QWidget> window;
    QTimer rest;
    bool hidden = false;
};
