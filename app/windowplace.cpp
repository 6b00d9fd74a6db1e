// SPDX-License-Identifier: GPL-3.0-or-later
#include "windowplace.h"

#include "pointerhider.h"
#include "screennumber.h"

#include <QDataStream>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWidget>
#include <QWindow>

namespace {
const char *const KeyCurrentScreen = "current_screen";
const char *const KeyGeometry = "geometry";
// Only read: the kiosk mode is chosen by whoever sets up the screen, in the
// file or with --fullscreen, and no run writes it.
const char *const KeyFullscreen = "fullscreen";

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

WindowPlace::WindowPlace(QWidget *window, int screen, std::optional<bool> fullscreen)
    : window(window), askedScreen(screen), askedFullscreen(fullscreen)
{
}

void WindowPlace::restore(const QSettings &settings)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    const bool screenGiven = askedScreen >= 0;
    int screen =
        screenGiven ? askedScreen : settings.value(QLatin1String(KeyCurrentScreen), 0).toInt();
    // The screen the window was last on may have been unplugged since.
    if (screen < 0 || screen >= screens.size()) {
        if (screenGiven)
            qWarning(
                "%s",
                qPrintable(tr("There is no screen %1; the window opens on screen 0.").arg(screen)));
        screen = 0;
    }

    kiosk = askedFullscreen.value_or(settings.value(QLatin1String(KeyFullscreen)).toBool());
    if (kiosk) {
        enterKiosk(screen);
        return;
    }
    if (!screens.isEmpty())
        window->move(screens.at(screen)->geometry().topLeft());
    // A screen asked for on the command line wins over the stored place.
    if (!screenGiven)
        restorePlace(window, settings.value(QLatin1String(KeyGeometry)).toByteArray());
}

void WindowPlace::store(QSettings &settings) const
{
    if (kiosk)
        return;
    settings.setValue(QLatin1String(KeyCurrentScreen), currentScreenNumber());
    settings.setValue(QLatin1String(KeyGeometry), window->saveGeometry());
}

void WindowPlace::enterKiosk(int screenNumber)
{
    // Below the design size too: a small studio display shows the whole
    // form, scaled down, rather than a cut-off part of it.
    window->setMinimumSize(0, 0);
    window->setWindowFlag(Qt::FramelessWindowHint);
    if (QScreen *screen = QGuiApplication::screens().value(screenNumber)) {
        // Without a window manager nothing else sizes the window to its screen.
        window->setGeometry(screen->geometry());
        // Wayland places no window by its position: the output is chosen on
        // the native window, before it is shown (winId() makes it).
        window->winId();
        window->windowHandle()->setScreen(screen);
    }
    window->setWindowState(window->windowState() | Qt::WindowFullScreen);
    if (!pointerHider)
        pointerHider = new PointerHider(window);
}

int WindowPlace::currentScreenNumber() const
{
    QVector<QRect> areas;
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (const QScreen *screen : screens)
        areas.append(screen->availableGeometry());
    return screenNumberFor(window->x(), window->isMaximized(), areas);
}
