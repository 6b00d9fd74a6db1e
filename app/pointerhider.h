// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QTimer>

// Hides the mouse pointer over every window of the application while it
// rests, and shows it again at the first motion: a kiosk screen shows no
// pointer in the middle of the meters, yet the settings stay reachable.
class PointerHider : public QObject
{
    Q_OBJECT

public:
    explicit PointerHider(QObject *parent = nullptr, int restMs = 3000);
    ~PointerHider() override;

    bool isHidden() const { return hidden; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void hide();
    void show();

    QTimer rest;
    bool hidden = false;
};
