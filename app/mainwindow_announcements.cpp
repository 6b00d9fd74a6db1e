// SPDX-License-Identifier: GPL-3.0-or-later
// What an operator must not miss, told to a screen reader when it happens:
// the console link lost and back, the microphone's warning starting, the end
// time reached. Nothing else: the names tell the rest when asked.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "zelanalogclock.h"
#include "zelannouncer.h"

namespace {

const QString linkTopic = QStringLiteral("link");
const QString micTopic = QStringLiteral("microphone");
const QString endTopic = QStringLiteral("end time");

} // namespace

void MainWindow::createAnnouncer()
{
    announcer = new ZELAnnouncer(ui->centralWidget);
    announcer->setObjectName(QStringLiteral("announcer"));
    connect(ui->AnalogClock, &ZELAnalogClock::endTimeReached, announcer,
            [this] { announcer->announce(endTopic, tr("End time reached")); });
}

void MainWindow::announceLink(bool online)
{
    if (online != announcedOnline) {
        announcedOnline = online;
        announcer->announce(linkTopic, online ? tr("Console connected") : tr("Console link lost"));
    }
}

void MainWindow::announceMicWarning(bool warning)
{
    if (warning != announcedMicWarning) {
        announcedMicWarning = warning;
        if (warning)
            announcer->announce(micTopic, tr("Microphone on too long"));
        else
            announcer->withdraw(micTopic);
    }
}
