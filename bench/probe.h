// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mainwindowprobe.h"
#include "zelanalogclock.h"
#include "zeldigitalclock.h"
#include "zelppmmeter.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTime>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <memory>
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

// How late past the second each clock draws its new second, in ms, while on.
class ClockLateness
{
public:
    explicit ClockLateness(MainWindow &window)
    {
        for (QWidget *clock : {static_cast<QWidget *>(
                                   MainWindowProbe::form<ZELDigitalClock>(window, "DigitalClock")),
                               static_cast<QWidget *>(
                                   MainWindowProbe::form<ZELAnalogClock>(window, "AnalogClock"))}) {
            auto shown = std::make_shared<int>(-1);
            m_watches.push_back(std::make_unique<AfterEvent>(
                clock, std::initializer_list<QEvent::Type>{QEvent::Paint},
                [this, shown](QEvent::Type) {
                    const QTime now = QTime::currentTime();
                    if (now.second() == *shown)
                        return;
                    // The first paint of a phase may be for a reason of its own.
                    const bool first = *shown < 0;
                    *shown = now.second();
                    if (on && !first)
                        late.push_back(now.msec());
                }));
        }
    }

    bool on = false;
    std::vector<double> late;

private:
    std::vector<std::unique_ptr<AfterEvent>> m_watches;
};
