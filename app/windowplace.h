// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>

#include <optional>

class PointerHider;
class QSettings;
class QWidget;

// Where the window stands: on the screen it was last on or was asked for, at
// the place it was given there, or filling that screen without a frame as a
// kiosk. The kiosk's place is its screen's, so it is never stored.
class WindowPlace
{
    Q_DECLARE_TR_FUNCTIONS(WindowPlace)

public:
    // screen and fullscreen as the command line asks: -1 and unset leave the
    // choice to the store.
    WindowPlace(QWidget *window, int screen, std::optional<bool> fullscreen);

    void restore(const QSettings &settings);
    // The windowed place; a kiosk leaves the one stored before it.
    void store(QSettings &settings) const;

    bool isKiosk() const { return kiosk; }
    // The number of the screen the window stands on.
    int currentScreenNumber() const;

private:
    void enterKiosk(int screen);

    QWidget *const window;
    const int askedScreen;
    const std::optional<bool> askedFullscreen;
    bool kiosk = false;
    PointerHider *pointerHider = nullptr;
};
