// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow.h"

#include <QDataStream>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWindow>

#include "clockface.h"
#include "csettingsdialog.h"
#include "launcher.h"
#include "panelname.h"
#include "pointerhider.h"
#include "screennumber.h"

namespace {
const char *const KeyCurrentScreen = "current_screen";
const char *const KeyGeometry = "geometry";
const char *const KeyUdpSend = "udp_send";
const char *const KeyUdpRecv = "udp_recv";
const char *const KeyUseDefaultPorts = "use_default_ports";
const char *const KeyRemoteHost = "remote_host";
// Only read: the kiosk mode is chosen by whoever sets up the screen, in the
// file or with --fullscreen, and no run writes it.
const char *const KeyFullscreen = "fullscreen";

// A stored port keeps its low 16 bits, whatever wider number or text is there.
uint16_t storedPort(const QSettings &settings, const char *key, uint16_t fallback)
{
    if (!settings.contains(QLatin1String(key)))
        return fallback;
    return static_cast<uint16_t>(settings.value(QLatin1String(key)).toInt());
}

// The frame's and the window's rectangles that QWidget::saveGeometry() put
// first in what it wrote; false for anything else.
bool savedRects(const QByteArray &saved, QRect *frame, QRect *normal)
{
    QDataStream stream(saved);
    stream.setVersion(QDataStream::Qt_4_0);
    quint32 magic = 0;
    quint16 major = 0;
    quint16 minor = 0;
    stream >> magic >> major >> minor >> *frame >> *normal;
    return stream.status() == QDataStream::Ok && magic == 0x1D9D0CB && major >= 1 &&
           frame->isValid() && normal->isValid();
}

void restorePlace(QWidget *window, const QByteArray &saved)
{
    window->restoreGeometry(saved);
    if (window->isMaximized() || window->isFullScreen())
        return;
    // Qt keeps room for a title bar above a window at the top of a screen,
    // frame or no frame: without a window manager a window stored at y = 0
    // came back at y = 20. A place wholly on a screen is taken as it was
    // stored; Qt brings any other back onto a screen.
    QRect frame;
    QRect normal;
    if (!savedRects(saved, &frame, &normal))
        return;
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (const QScreen *screen : screens) {
        if (screen->availableGeometry().contains(frame)) {
            window->move(frame.topLeft());
            window->resize(normal.size());
            return;
        }
    }
}
} // namespace

void MainWindow::readSettings()
{
    const std::unique_ptr<QSettings> store = startOptions.profile.openSettings();
    const QSettings &settings = *store;

    const QList<QScreen *> screens = QGuiApplication::screens();
    const bool screenGiven = startOptions.screen >= 0;
    int screen = screenGiven ? startOptions.screen
                             : settings.value(QLatin1String(KeyCurrentScreen), 0).toInt();
    // The screen the window was last on may have been unplugged since.
    if (screen < 0 || screen >= screens.size()) {
        if (screenGiven)
            qWarning(
                "%s",
                qPrintable(tr("There is no screen %1; the window opens on screen 0.").arg(screen)));
        screen = 0;
    }

    kiosk = startOptions.fullscreen.value_or(settings.value(QLatin1String(KeyFullscreen)).toBool());
    if (kiosk) {
        enterKiosk(screen);
    } else {
        if (!screens.isEmpty())
            move(screens.at(screen)->geometry().topLeft());
        // A screen asked for on the command line wins over the stored place.
        if (!screenGiven)
            restorePlace(this, settings.value(QLatin1String(KeyGeometry)).toByteArray());
    }

    udpSendPort = storedPort(settings, KeyUdpSend, udpSendPort);
    udpRecvPort = storedPort(settings, KeyUdpRecv, udpRecvPort);
    if (settings.contains(QLatin1String(KeyUseDefaultPorts)))
        useDefaultPorts = settings.value(QLatin1String(KeyUseDefaultPorts)).toBool();
    if (settings.contains(QLatin1String(KeyRemoteHost)))
        remoteHost = settings.value(QLatin1String(KeyRemoteHost)).toString();
    display = DisplaySettings::read(settings);
}

// Called whenever something worth keeping changed, not only at exit: a
// desktop that goes away takes the process with it before any destructor.
void MainWindow::writeSettings()
{
    const std::unique_ptr<QSettings> store = startOptions.profile.openSettings();
    QSettings &settings = *store;
    // The kiosk window's place is its screen's; the windowed place stays
    // stored for the next windowed start.
    if (!kiosk) {
        settings.setValue(QLatin1String(KeyCurrentScreen), currentScreenNumber());
        settings.setValue(QLatin1String(KeyGeometry), saveGeometry());
    }
    settings.setValue(QLatin1String(KeyUdpSend), static_cast<int>(udpSendPort));
    settings.setValue(QLatin1String(KeyUdpRecv), static_cast<int>(udpRecvPort));
    settings.setValue(QLatin1String(KeyUseDefaultPorts), useDefaultPorts);
    settings.setValue(QLatin1String(KeyRemoteHost), remoteHost);
    display.write(settings);
    // QSettings writes a new file and renames it over the old one, so a
    // crash during the write leaves the old file, never half of one.
    settings.sync();
    if (settings.status() != QSettings::NoError)
        qWarning(
            "%s",
            qPrintable(tr("The settings could not be written to %1.").arg(settings.fileName())));
}

void MainWindow::enterKiosk(int screenNumber)
{
    // Below the design size too: a small studio display shows the whole
    // form, scaled down, rather than a cut-off part of it.
    setMinimumSize(0, 0);
    setWindowFlag(Qt::FramelessWindowHint);
    if (QScreen *screen = QGuiApplication::screens().value(screenNumber)) {
        // Without a window manager nothing else sizes the window to its screen.
        setGeometry(screen->geometry());
        // Wayland places no window by its position: the output is chosen on
        // the native window, before it is shown.
        create();
        windowHandle()->setScreen(screen);
    }
    setWindowState(windowState() | Qt::WindowFullScreen);
    if (!pointerHider)
        pointerHider = new PointerHider(this);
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
    }
    // Each opening makes a new dialog; one kept until the window goes would
    // also keep answering look-ups that were still running when it closed.
    delete dialog;

    // The feeds' peers know the panel by its name.
    if (feedsChanged || nameChanged)
        feeds->reload();
    if (accepted) {
        applyDisplaySettings(chosen);
        link->setAddress(remoteHost, udpRecvPort, udpSendPort);
        link->reopen();
        writeSettings();
    }
}

void MainWindow::applyDisplay()
{
    clock->apply(display);
    marks->apply(display);
    frames->setFrameRateLimit(display.meterFramesPerSecond);
}

void MainWindow::applyDisplaySettings(const DisplaySettings &chosen)
{
    if (chosen == display)
        return;
    display = chosen;
    applyDisplay();
    // A warning no longer wanted leaves with its colours at once.
    onShowMicTimer();
}

void MainWindow::onSetUdpPorts(short udp_send_port, short udp_recv_port, bool use_defaults,
                               QString remote_host)
{
    udpSendPort = static_cast<uint16_t>(udp_send_port);
    udpRecvPort = static_cast<uint16_t>(udp_recv_port);
    useDefaultPorts = use_defaults;
    remoteHost = remote_host;
}
