// SPDX-License-Identifier: GPL-3.0-or-later
// The meters as the window wires them: their frames (MeterFrames), the fall
// at a loss and the silence detection's marker on the programme meters.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "zelppmmeter.h"

std::array<ZELPPMMeter *, 4> MainWindow::meters() const
{
    return {ui->ProgLeft, ui->ProgRight, ui->CrmLeft, ui->CrmRight};
}

void MainWindow::resetMeters()
{
    // The frames first read the reports they have not read yet: the floor
    // below is the loss's, not a report's.
    if (frames)
        frames->reset();
    console.dropLevels();
}

void MainWindow::onConfigSilenceDetection()
{
    const ConsoleState::Snapshot s = console.snapshot();
    const double threshold = double(s.silenceThreshold);
    ui->ProgLeft->setSilenceDetectiondBPosition(threshold);
    ui->ProgRight->setSilenceDetectiondBPosition(threshold);
    if (s.silenceEnabled == 1) {
        switch (s.silenceChannel) {
        case 0:
            ui->ProgLeft->setSilenceDetectionEnable(true);
            ui->ProgRight->setSilenceDetectionEnable(false);
            break;
        case 1:
            ui->ProgLeft->setSilenceDetectionEnable(false);
            ui->ProgRight->setSilenceDetectionEnable(true);
            break;
        case 2:
            ui->ProgLeft->setSilenceDetectionEnable(true);
            ui->ProgRight->setSilenceDetectionEnable(true);
            break;
        default:
            // An unknown selection keeps the channels as they are; the
            // threshold above still moves.
            break;
        }
    } else {
        ui->ProgLeft->setSilenceDetectionEnable(false);
        ui->ProgRight->setSilenceDetectionEnable(false);
    }
    ui->ProgLeft->update();
    ui->ProgRight->update();
    publishFeedState();
}
