// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mainwindowprobe.h"
#include "zelanalogclock.h"
#include "zeldigitalclock.h"
#include "zelppmmeter.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <vector>

// Runs a function right after an object has handled an event of one of the
// given types: the filter delivers the event itself, so for QEvent::Paint the
// function runs at the end of paintEvent, and for a window's expose or update
// request at the end of the whole frame (every widget painted and flushed).
class AfterEvent : public QObject
{
public:
    AfterEvent(QObject *target, std::initializer_list<QEvent::Type> types,
               std::function<void(QEvent::Type)> done)
        : m_types(types), m_done(std::move(done))
    {
        target->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (m_inside || std::find(m_types.begin(), m_types.end(), type) == m_types.end())
            return false;
        m_inside = true;
        watched->event(event);
        m_inside = false;
        m_done(type);
        return true;
    }

private:
    std::vector<QEvent::Type> m_types;
    std::function<void(QEvent::Type)> m_done;
    bool m_inside = false;
};
