// SPDX-License-Identifier: GPL-3.0-or-later
// How long the microphone has been open.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include <QTime>

void MainWindow::onHandleMicTimer()
{
    if (micOn == 1)
        micElapsed.restart();
}

void MainWindow::onShowMicTimer()
{
    ui->label_mictime->setVisible(micOn == 1);
    qint64 ms = 0;
    if (micElapsedSource)
        ms = micElapsedSource();
    else if (micElapsed.isValid())
        ms = micElapsed.elapsed();
    const int hours = int((ms / 3600000) % 24);
    const int minutes = int((ms / 60000) % 60);
    const int seconds = int((ms / 1000) % 60);
    ui->label_mictime->setText(QTime(hours, minutes, seconds).toString(QStringLiteral("hh:mm:ss")));
}
