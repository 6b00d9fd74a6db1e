// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "mylabel.h"

#include <QSettings>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

// Reaches the window's private members for the tests of this folder.
struct MainWindowProbe
{
    static Ui::MainWindow *ui(MainWindow &w) { return w.ui; }
    static myLabel *settingsButton(MainWindow &w) { return w.settingsButton; }
    static myLabel *nonStopButton(MainWindow &w) { return w.nonStopButton; }
    static std::array<myLabel *, 6> &moduleButtons(MainWindow &w) { return w.moduleButtons; }
    static orvane_link *consoleHandle(MainWindow &w) { return w.consoleHandle; }
    static bool online(MainWindow &w) { return w.online; }
    static QPixmap &background(MainWindow &w) { return w.background; }
    static QTimer *keepAliveTimer(MainWindow &w) { return w.keepAliveTimer; }
    static QTimer *voicetrackTimer(MainWindow &w) { return w.voicetrackTimer; }
    static QTimer *micDisplayTimer(MainWindow &w) { return w.micDisplayTimer; }
    static QTimer *silenceAlarmTimer(MainWindow &w) { return w.silenceAlarmTimer; }
    static QTimer *meterReleaseTimer(MainWindow &w) { return w.meterReleaseTimer; }
    static double meterReleaseStep(MainWindow &w) { return w.meterReleaseStep; }
    static int meterReleaseInterval(MainWindow &w) { return w.meterReleaseInterval; }
    static void onKeepAliveTimeout(MainWindow &w) { w.onKeepAliveTimeout(); }

    // Every field of the console state, arrays as lists, so that a test can
    // compare the whole state at once.
    static QVariantMap state(MainWindow &w)
    {
        const auto list = [](const auto &array) {
            QVariantList l;
            for (const auto &v : array)
                l << int(v);
            return l;
        };
        QVariantList colours;
        for (const auto &module : w.moduleColor)
            colours << QVariant(list(module));
        return {
            {"levelProgLeft", w.levelProgLeft.load()},
            {"levelProgRight", w.levelProgRight.load()},
            {"levelCrmLeft", w.levelCrmLeft.load()},
            {"levelCrmRight", w.levelCrmRight.load()},
            {"moduleOn", list(w.moduleOn)},
            {"moduleAlt", list(w.moduleAlt)},
            {"moduleColor", colours},
            {"moduleVoicetrack", list(w.moduleVoicetrack)},
            {"silenceThreshold", int(w.silenceThreshold)},
            {"silenceChannel", int(w.silenceChannel)},
            {"silenceEnabled", int(w.silenceEnabled)},
            {"onAir1", int(w.onAir1)},
            {"onAir2", int(w.onAir2)},
            {"nonStop", int(w.nonStop)},
            {"micOn", int(w.micOn)},
            {"silenceAlarm", int(w.silenceAlarm)},
            {"crmMute", int(w.crmMute)},
            {"telRing", int(w.telRing)},
        };
    }
    static double levelProgLeft(MainWindow &w) { return w.levelProgLeft; }
};

inline QStringList captions(MainWindow &w)
{
    Ui::MainWindow *ui = MainWindowProbe::ui(w);
    return {ui->label_src_1->text(), ui->label_src_2->text(), ui->label_src_3->text(),
            ui->label_src_4->text(), ui->label_src_5->text(), ui->label_src_6->text()};
}

inline QString lampSheet(const char *name, bool active)
{
    return QStringLiteral("image: url(:/resources/png/OrvaneMeterIcons2/signals/%1-%2.png);")
        .arg(QLatin1String(name), QLatin1String(active ? "active" : "inactive"));
}

inline void clearSettingsStore()
{
    QSettings("Zelmark", "Talvix Meters").clear();
}
