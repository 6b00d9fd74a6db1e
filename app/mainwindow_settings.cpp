// SPDX-License-Identifier: GPL-3.0-or-later
// The window's settings: read at the start, written whenever something worth
// keeping changed, and edited in the settings dialog.
#include "mainwindow.h"

#include <QSettings>

#include "clockface.h"
#include "csettingsdialog.h"
#include "launcher.h"
#include "mictimer.h"
#include "panelname.h"

void MainWindow::readSettings()
{
    const std::unique_ptr<QSettings> store = startOptions.profile.openSettings();
    windowPlace.restore(*store);
    connection = ConnectionSettings::read(*store);
    display = DisplaySettings::read(*store);
    showPanelName(PanelName::shown(*store, startOptions.profile));
}

// Called whenever something worth keeping changed, not only at exit: a
// desktop that goes away takes the process with it before any destructor.
void MainWindow::writeSettings()
{
    const std::unique_ptr<QSettings> store = startOptions.profile.openSettings();
    QSettings &settings = *store;
    windowPlace.store(settings);
    connection.write(settings);
    display.write(settings);
    // QSettings writes a new file and renames it over the old one, so a
    // crash during the write leaves the old file, never half of one.
    settings.sync();
    if (settings.status() != QSettings::NoError)
        qWarning(
            "%s",
            qPrintable(tr("The settings could not be written to %1.").arg(settings.fileName())));
}

void MainWindow::openSettings()
{
    auto *dialog = new CSettingsDialog(static_cast<short>(connection.udpSendPort),
                                       static_cast<short>(connection.udpRecvPort),
                                       connection.useDefaultPorts, connection.remoteHost, this);
    connect(dialog, &CSettingsDialog::setUdpPorts, this, &MainWindow::onSetUdpPorts);
    dialog->setProfile(startOptions.profile);
    const std::unique_ptr<QSettings> store = startOptions.profile.openSettings();
    dialog->loadFeeds(*store);
    dialog->showFeedProblems(feeds->problems());
    connect(feeds, &Feeds::Launcher::problemsChanged, dialog,
            [this, dialog] { dialog->showFeedProblems(feeds->problems()); });
    const QString storedName = store->value(QLatin1String(PanelName::key)).toString();
    dialog->setPanelName(storedName);

    dialog->setDisplaySettings(display);

    const bool accepted = dialog->exec() == QDialog::Accepted;
    const DisplaySettings chosen = dialog->displaySettings();
    const bool feedsChanged = accepted && dialog->saveFeeds(*store);
    const QString chosenName = dialog->panelName();
    const bool nameChanged = accepted && chosenName != storedName;
    if (nameChanged) {
        if (chosenName.isEmpty())
            store->remove(QLatin1String(PanelName::key));
        else
            store->setValue(QLatin1String(PanelName::key), chosenName);
        store->sync();
        showPanelName(PanelName::shown(*store, startOptions.profile));
    }
    // Each opening makes a new dialog; one kept until the window goes would
    // also keep answering look-ups that were still running when it closed.
    delete dialog;

    // The feeds' peers know the panel by its name.
    if (feedsChanged || nameChanged)
        feeds->reload();
    if (accepted) {
        applyDisplaySettings(chosen);
        consoleLink->setAddress(connection.remoteHost, connection.udpRecvPort,
                                connection.udpSendPort);
        consoleLink->reopen();
        writeSettings();
    }
}

void MainWindow::applyDisplay()
{
    clock->apply(display);
    marks->apply(display);
    meterFrames->setFrameRateLimit(display.meterFramesPerSecond);
    mic->setAlertTimes({display.micWarningSeconds, display.micFlashSeconds});
}

void MainWindow::applyDisplaySettings(const DisplaySettings &chosen)
{
    if (chosen == display)
        return;
    display = chosen;
    applyDisplay();
    // A warning no longer wanted leaves with its colours at once.
    mic->tick();
}

void MainWindow::onSetUdpPorts(short udp_send_port, short udp_recv_port, bool use_defaults,
                               QString remote_host)
{
    connection.udpSendPort = static_cast<uint16_t>(udp_send_port);
    connection.udpRecvPort = static_cast<uint16_t>(udp_recv_port);
    connection.useDefaultPorts = use_defaults;
    connection.remoteHost = remote_host;
}
