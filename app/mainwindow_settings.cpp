// Placeholder: replaced by the settings store and the settings flow.
#include "mainwindow.h"

void MainWindow::readSettings() {}
void MainWindow::writeSettings() {}
int MainWindow::currentScreenNumber() const { return 0; }
void MainWindow::openSettings() {}
void MainWindow::onSetUdpPorts(short, short, bool, QString) {}
