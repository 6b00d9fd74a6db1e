// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "clockcheck.h"
#include "clockface.h"
#include "lampcolumn.h"
#include "linkbanner.h"
#include "mictimer.h"
#include "modulestrip.h"
#include "mylabel.h"
#include "zelbadge.h"
#include "zelppmmeter.h"

#include <QImage>
#include <QScreen>
#include <QTimer>
#include <QVariantMap>
#include <QWindow>

// What tests, benchmarks and fuzzers share to look at the window, through
// its public face only: the objects it composes, and its widgets by their
// object names.
struct MainWindowProbe
{
    // A widget of the form, by its object name.
    template <typename T> static T *form(MainWindow &w, const char *name)
    {
        return w.findChild<T *>(QLatin1String(name));
    }

    static LinkBanner *linkBanner(MainWindow &w) { return w.findChild<LinkBanner *>("linkBanner"); }
    // The dialog's path for a new host: the link opens with it at the next
    // accepted dialog.
    static void setRemoteHost(MainWindow &w, const QString &host)
    {
        const ConnectionSettings &c = w.connectionSettings();
        w.onSetUdpPorts(short(c.udpSendPort), short(c.udpRecvPort), c.useDefaultPorts, host);
    }
    static const DisplaySettings &displaySettings(MainWindow &w) { return w.displaySettings(); }
    static void applyDisplaySettings(MainWindow &w, const DisplaySettings &d)
    {
        w.applyDisplaySettings(d);
    }
    static void openSettings(MainWindow &w) { w.openSettings(); }

    // Painting: what the screen shows of one of the window's widgets: its rectangle
    // of the window as last flushed, which the meters' frames paint without
    // a paint event. grab() would paint the widget anew instead.
    static QImage onScreen(MainWindow &w, const QWidget *widget)
    {
        const QPoint at = widget->mapTo(&w, QPoint());
        return w.windowHandle()
            ->screen()
            ->grabWindow(w.winId(), at.x(), at.y(), widget->width(), widget->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }

    // Every field of the console state, arrays as lists, so that a test can
    // compare the whole state at once.
    static QVariantMap state(MainWindow &w)
    {
        const ConsoleState::Snapshot c = w.consoleState().snapshot();
        const auto list = [](const auto &array) {
            QVariantList l;
            for (const auto &v : array)
                l << int(v);
            return l;
        };
        QVariantList colours;
        for (const auto &module : c.moduleColor)
            colours << QVariant(list(module));
        return {
            {"levelProgLeft", c.levels[0]},
            {"levelProgRight", c.levels[1]},
            {"levelCrmLeft", c.levels[2]},
            {"levelCrmRight", c.levels[3]},
            {"moduleOn", list(c.moduleOn)},
            {"moduleAlt", list(c.moduleAlt)},
            {"moduleColor", colours},
            {"moduleVoicetrack", list(c.moduleVoicetrack)},
            {"silenceThreshold", int(c.silenceThreshold)},
            {"silenceChannel", int(c.silenceChannel)},
            {"silenceEnabled", int(c.silenceEnabled)},
            {"onAir1", int(c.onAir1)},
            {"onAir2", int(c.onAir2)},
            {"nonStop", int(c.nonStop)},
            {"micOn", int(c.micOn)},
            {"silenceAlarm", int(c.silenceAlarm)},
            {"crmMute", int(c.crmMute)},
            {"telRing", int(c.telRing)},
        };
    }

    // Nothing moves behind the test's back: the test drives every tick itself.
    static void stopTimers(MainWindow &w)
    {
        for (QTimer *t :
             {w.frames().timer(), w.lampColumn().silenceBlinkTimer(), w.moduleStrip().flashTimer(),
              w.micTimer().displayTimer(), w.link().watchdog(), w.micTimer().alertTimer()})
            t->stop();
        // The kernel's answer is the machine's; a test that needs one sets it.
        w.clockFace().check().setQuery([] {
            KernelClock good;
            good.answered = true;
            good.hasErrorBound = true;
            good.maxErrorUs = 1000;
            return good;
        });
        w.clockFace().check().check();
    }
};
