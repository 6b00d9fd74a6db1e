// SPDX-License-Identifier: GPL-3.0-or-later
// The least a window can do per frame: a screen-sized window with nothing in
// it, woken at the given rate, each time putting a bar's move (four strips of
// 19x4 pixels) on its X window and flushing. A Qt window, woken by a precise
// timer; with --xcb a bare X client, a loop that sleeps to the next frame with
// no toolkit at all. What bench_cpu measures of them beside the meter bridge
// is the cost of the wake-up, the event loop and the X request alone, on this
// machine, in this run.
#include "startenvironment.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QX11Info>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

constexpr int barWidth = 19;
constexpr int moveRows = 4;

void putMove(xcb_connection_t *connection, xcb_window_t window, xcb_gcontext_t gc, int row)
{
    static const std::vector<uint32_t> strip(barWidth * moveRows, 0xff20c020);
    for (int bar = 0; bar < 4; ++bar) {
        xcb_put_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, gc, barWidth, moveRows,
                      int16_t(100 + 40 * bar), int16_t(100 + row), 0, 24,
                      uint32_t(strip.size() * 4), reinterpret_cast<const uint8_t *>(strip.data()));
    }
    xcb_flush(connection);
}

int bareXClient(int rate)
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "bench_bare_window: no X display\n");
        return 1;
    }
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t window = xcb_generate_id(connection);
    xcb_create_window(connection, screen->root_depth, window, screen->root, 0, 0,
                      screen->width_in_pixels, screen->height_in_pixels, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    // The instance and the class, each ended by a NUL, as bench_cpu finds it.
    static const char wmClass[] = "bench_bare_window\0Bare X Client";
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS,
                        XCB_ATOM_STRING, 8, sizeof wmClass, wmClass);
    xcb_map_window(connection, window);
    const xcb_gcontext_t gc = xcb_generate_id(connection);
    xcb_create_gc(connection, gc, window, 0, nullptr);
    xcb_flush(connection);

    timespec next{};
    clock_gettime(CLOCK_MONOTONIC, &next);
    for (int row = 0;; row = (row + moveRows) % 600) {
        next.tv_nsec += 1000000000L / rate;
        if (next.tv_nsec >= 1000000000L) {
            next.tv_nsec -= 1000000000L;
            ++next.tv_sec;
        }
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
        putMove(connection, window, gc, row);
        while (xcb_generic_event_t *event = xcb_poll_for_event(connection))
            std::free(event);
        if (xcb_connection_has_error(connection))
            return 0;
    }
}

} // namespace

int main(int argc, char *argv[])
{
    const int rate = argc > 1 ? std::atoi(argv[1]) : 0;
    if (rate <= 0 || rate > 1000) {
        std::fprintf(stderr, "usage: bench_bare_window FRAMES-PER-SECOND [--xcb]\n");
        return 2;
    }
    if (argc > 2 && std::strcmp(argv[2], "--xcb") == 0)
        return bareXClient(rate);

    // The floor is the program's own start without the program: no GL
    // probing in either.
    applyStartEnvironment();
    QApplication app(argc, argv);
    // The X class bench_cpu finds the window by.
    QApplication::setApplicationName(QStringLiteral("Bare Window"));
    if (!QX11Info::isPlatformX11()) {
        std::fprintf(stderr, "bench_bare_window: not on X11\n");
        return 2;
    }
    QWidget window;
    window.setGeometry(window.screen()->geometry());
    window.show();

    xcb_connection_t *connection = QX11Info::connection();
    const auto id = xcb_window_t(window.winId());
    const xcb_gcontext_t gc = xcb_generate_id(connection);
    xcb_create_gc(connection, gc, id, 0, nullptr);
    int row = 0;

    QTimer frame;
    frame.setTimerType(Qt::PreciseTimer);
    frame.setSingleShot(true);
    // Started again at each frame, as a frame clock aimed at its next slot is.
    QObject::connect(&frame, &QTimer::timeout, [&] {
        row = (row + moveRows) % 600;
        putMove(connection, id, gc, row);
        frame.start(1000 / rate);
    });
    frame.start(1000 / rate);
    return app.exec();
}
