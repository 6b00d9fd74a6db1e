// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mainwindowprobe.h"

#include <QSettings>
#include <QStringList>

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
