// SPDX-License-Identifier: GPL-3.0-or-later
// The meters' ballistics: an instant rise, a timed fall, and the silence
// detection's marker on the programme meters. Runs on the GUI thread and
// reads the levels that Callback writes from the library's thread.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "zelppmmeter.h"

#include <limits>

namespace {

const double meterFloor = -50.0;

} // namespace

void MainWindow::resetMeters()
{
    levelProgLeft = meterFloor;
    levelProgRight = meterFloor;
    levelCrmLeft = meterFloor;
    levelCrmRight = meterFloor;
}

void MainWindow::CalculatePPMRelease(ZELPPMMeter *meter, double *target)
{
    const double current = meter->getdBPosition();
    if (!(current > meterFloor || *target > meterFloor))
        return;
    float delta = float(*target - current);
    if (delta < -meterReleaseStep)
        delta = float(-meterReleaseStep);
    if (delta == 0.0f)
        return;
    // Repaints only when the bar moved by a whole pixel, and only its rows.
    meter->showLevel(current + delta);
}

void MainWindow::meterRelease()
{
    // Each target is loaded once, so a report arriving mid-step cannot give
    // one meter two different targets within the same tick.
    double target = levelProgLeft;
    CalculatePPMRelease(ui->ProgLeft, &target);
    target = levelProgRight;
    CalculatePPMRelease(ui->ProgRight, &target);
    target = levelCrmLeft;
    CalculatePPMRelease(ui->CrmLeft, &target);
    target = levelCrmRight;
    CalculatePPMRelease(ui->CrmRight, &target);

    double peaks[4];
    for (size_t i = 0; i < reportedPeaks.size(); ++i)
        peaks[i] = reportedPeaks[i].exchange(-std::numeric_limits<double>::infinity());
    updateBusMarks(peaks);
}

void MainWindow::onConfigSilenceDetection()
{
    const double threshold = double(silenceThreshold.load());
    ui->ProgLeft->setSilenceDetectiondBPosition(threshold);
    ui->ProgRight->setSilenceDetectiondBPosition(threshold);
    if (silenceEnabled == 1) {
        switch (silenceChannel) {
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
}
