// SPDX-License-Identifier: GPL-3.0-or-later
// The meters as the window wires them: their frames (MeterFrames), the fall
// at a loss and the silence detection's marker on the programme meters.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "lampcolumn.h"
#include "zelppmmeter.h"

std::array<ZELPPMMeter *, 4> MainWindow::meters() const
{
    return {ui->ProgLeft, ui->ProgRight, ui->CrmLeft, ui->CrmRight};
}

void MainWindow::resetMeters()
{
    // The frames first read the reports they have not read yet: the floor
    // below is the loss's, not a report's.
    if (meterFrames)
        meterFrames->reset();
    console.dropLevels();
}

void MainWindow::onConfigSilenceDetection()
{
    const ConsoleState::Snapshot s = console.snapshot();
    const double threshold = double(s.silenceThreshold);
    ui->ProgLeft->setSilenceDetectiondBPosition(threshold);
    ui->ProgRight->setSilenceDetectiondBPosition(threshold);
    const std::array<bool, 2> marks = lampsShown->markSilence(s.silenceEnabled, s.silenceChannel);
    ui->ProgLeft->setSilenceDetectionEnable(marks[0]);
    ui->ProgRight->setSilenceDetectionEnable(marks[1]);
    ui->ProgLeft->update();
    ui->ProgRight->update();
    publishFeedState(shownNow());
}
