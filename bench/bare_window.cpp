// SPDX-License-Identifier: GPL-3.0-or-later
// The least a Qt window can do per frame: a screen-sized window with nothing
// in it, woken by a precise timer at the given rate, each time putting a bar's
// move (four strips of 19x4 pixels) on its X window and flushing. What
// bench_cpu measures of it beside the meter bridge is the cost of the wake-up,
// the event loop and the X request alone, on this machine, in this run.
#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QX11Info>

#include <xcb/xcb.h>

#include <cstdio>
#include <vector>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // The X class bench_cpu finds the window by.
    QApplication::setApplicationName(QStringLiteral("Bare Window"));
    const int rate = app.arguments().size() > 1 ? app.arguments().at(1).toInt() : 0;
    if (rate <= 0 || rate > 1000 || !QX11Info::isPlatformX11()) {
        std::fprintf(stderr, "usage: bench_bare_window FRAMES-PER-SECOND (on X11)\n");
        return 2;
    }
    QWidget window;
    window.setGeometry(window.screen()->geometry());
    window.show();

    xcb_connection_t *connection = QX11Info::connection();
    const auto id = xcb_window_t(window.winId());
    const xcb_gcontext_t gc = xcb_generate_id(connection);
    xcb_create_gc(connection, gc, id, 0, nullptr);
    const std::vector<uint32_t> strip(19 * 4, 0xff20c020);
    int row = 0;

    QTimer frame;
    frame.setTimerType(Qt::PreciseTimer);
    frame.setSingleShot(true);
    // Started again at each frame, as a frame clock aimed at its next slot is.
    QObject::connect(&frame, &QTimer::timeout, [&] {
        row = (row + 4) % 600;
        for (int bar = 0; bar < 4; ++bar) {
            xcb_put_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, id, gc, 19, 4,
                          int16_t(100 + 40 * bar), int16_t(100 + row), 0, 24,
                          uint32_t(strip.size() * 4),
                          reinterpret_cast<const uint8_t *>(strip.data()));
        }
        xcb_flush(connection);
        frame.start(1000 / rate);
    });
    frame.start(1000 / rate);
    return app.exec();
}
