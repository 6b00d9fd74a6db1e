// Placeholder: replaced by the display code (scaling, modules, signals,
// microphone timer, meter ballistics).
#include "mainwindow.h"

void MainWindow::paintEvent(QPaintEvent *) {}
void MainWindow::resizeEvent(QResizeEvent *) {}
void MainWindow::meterRelease() {}
void MainWindow::onConfigSilenceDetection() {}
void MainWindow::onRedrawModules() {}
void MainWindow::onRedrawSignals() {}
void MainWindow::onModuleClicked() {}
void MainWindow::onSilenceAlarm() {}
void MainWindow::onVoicetrack() {}
void MainWindow::onNonStopClicked() {}
void MainWindow::onHandleMicTimer() {}
void MainWindow::onShowMicTimer() {}
void MainWindow::resetMeters() {}
void MainWindow::CalculatePPMRelease(ZELPPMMeter *, double *) {}
void MainWindow::initModuleIcons() {}
void MainWindow::setModuleColor(Module_t, Color_t) {}
void MainWindow::recordDesignRects() {}
void MainWindow::rescale() {}
