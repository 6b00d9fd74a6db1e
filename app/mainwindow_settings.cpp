// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>

#include "csettingsdialog.h"
#include "screennumber.h"

namespace {
const char *const KeyCurrentScreen = "current_screen";
const char *const KeyGeometry = "geometry";
const char *const KeyUdpSend = "udp_send";
const char *const KeyUdpRecv = "udp_recv";
const char *const KeyUseDefaultPorts = "use_default_ports";
const char *const KeyRemoteHost = "remote_host";

// A stored port keeps its low 16 bits, whatever wider number or text is there.
uint16_t storedPort(const QSettings &settings, const char *key, uint16_t fallback)
{
    if (!settings.contains(QLatin1String(key)))
        return fallback;
    return static_cast<uint16_t>(settings.value(QLatin1String(key)).toInt());
}
} // namespace

void MainWindow::readSettings()
{
    QSettings settings;

    const QList<QScreen *> screens = QGuiApplication::screens();
    if (!screens.isEmpty()) {
        int screen = settings.value(QLatin1String(KeyCurrentScreen), 0).toInt();
        // The screen the window was last on may have been unplugged since.
        if (screen < 0 || screen >= screens.size())
            screen = 0;
        move(screens.at(screen)->geometry().topLeft());
    }
    restoreGeometry(settings.value(QLatin1String(KeyGeometry)).toByteArray());

    udpSendPort = storedPort(settings, KeyUdpSend, udpSendPort);
    udpRecvPort = storedPort(settings, KeyUdpRecv, udpRecvPort);
    if (settings.contains(QLatin1String(KeyUseDefaultPorts)))
        useDefaultPorts = settings.value(QLatin1String(KeyUseDefaultPorts)).toBool();
    if (settings.contains(QLatin1String(KeyRemoteHost)))
        remoteHost = settings.value(QLatin1String(KeyRemoteHost)).toString();
    display = DisplaySettings::read(settings);
}

void MainWindow::writeSettings()
{
    QSettings settings;
    settings.setValue(QLatin1String(KeyCurrentScreen), currentScreenNumber());
    settings.setValue(QLatin1String(KeyGeometry), saveGeometry());
    settings.setValue(QLatin1String(KeyUdpSend), static_cast<int>(udpSendPort));
    settings.setValue(QLatin1String(KeyUdpRecv), static_cast<int>(udpRecvPort));
    settings.setValue(QLatin1String(KeyUseDefaultPorts), useDefaultPorts);
    settings.setValue(QLatin1String(KeyRemoteHost), remoteHost);
    display.write(settings);
}

int MainWindow::currentScreenNumber() const
{
    QVector<QRect> areas;
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (const QScreen *screen : screens)
        areas.append(screen->availableGeometry());
    return screenNumberFor(x(), isMaximized(), areas);
}

void MainWindow::openSettings()
{
    auto *dialog =
        new CSettingsDialog(static_cast<short>(udpSendPort), static_cast<short>(udpRecvPort),
                            useDefaultPorts, remoteHost, this);
    connect(dialog, &CSettingsDialog::setUdpPorts, this, &MainWindow::onSetUdpPorts);

    const bool accepted = dialog->exec() == QDialog::Accepted;
    // Each opening makes a new dialog; one kept until the window goes would
    // also keep answering look-ups that were still running when it closed.
    delete dialog;

    if (accepted) {
        orvane_close(consoleHandle);
        consoleHandle = nullptr;
        startCommunication();
    }
}

void MainWindow::onSetUdpPorts(short udp_send_port, short udp_recv_port, bool use_defaults,
                               QString remote_host)
{
    udpSendPort = static_cast<uint16_t>(udp_send_port);
    udpRecvPort = static_cast<uint16_t>(udp_recv_port);
    useDefaultPorts = use_defaults;
    remoteHost = remote_host;
}
