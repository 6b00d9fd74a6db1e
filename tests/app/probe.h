// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mainwindowprobe.h"

#include "linkbanner.h"
#include "zelppmmeter.h"

#include <QLabel>
#include <QSettings>
#include <QStringList>

// The form's widgets and the link's banner, by their object names.
inline QLabel *label(MainWindow &w, const QByteArray &name)
{
    return w.findChild<QLabel *>(QLatin1String(name));
}

inline ZELPPMMeter *meter(MainWindow &w, const char *name)
{
    return w.findChild<ZELPPMMeter *>(QLatin1String(name));
}

inline LinkBanner *linkBanner(MainWindow &w)
{
    return w.findChild<LinkBanner *>(QStringLiteral("linkBanner"));
}

inline QStringList captions(MainWindow &w)
{
    QStringList texts;
    // Label names count from 1, so entry 0 of the list is label_src_1.
    for (int i = 1; i <= 6; ++i)
        texts << label(w, "label_src_" + QByteArray::number(i))->text();
    return texts;
}

// The result is compared as a whole string, so it has to match the window's sheet to the last
// character. With "onair1" and true it ends in signals/onair1-active.png.
inline QString lampSheet(const char *name, bool active)
{
    return QStringLiteral("image: url(:/resources/png/OrvaneMeterIcons2/signals/%1-%2.png);")
        .arg(QLatin1String(name), QLatin1String(active ? "active" : "inactive"));
}

// Runs before a window is built, so that no saved host or port carries over.
inline void clearSettingsStore()
{
    QSettings("Zelmark", "Talvix Meters").clear();
}
