// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QTimer>

class QWidget;

// Emits settled() once a shown window has stopped moving and resizing for a
// while: a drag makes hundreds of events, the end of it one signal.
class PlaceWatcher : public QObject
{
    Q_OBJECT

public:
    explicit PlaceWatcher(QWidget *window, int quietMs = 1000);

signals:
    void settled();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *window;
    QTimer quiet;
};
