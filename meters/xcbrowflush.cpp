// SPDX-License-Identifier: GPL-3.0-or-later
#include "xcbrowflush.h"

#include <QImage>
#include <QSysInfo>
#include <QWindow>
#include <QX11Info>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

// Copies rectangles of a 32-bit image into packed rows and sends each as one X11 image request.
// create() asks the server about the window and yields an object only if the pixels can go over
// unconverted. put() checks just where the rectangles lie and how large they are, so serves() has
// to hold for the same image and window first. Each put uses the one graphics context, freed in
// the destructor, and the one row buffer, so calls must not overlap.
bool qtImageFormat(const QImage &image)
{
    return image.format() == QImage::Format_RGB32 ||
           image.format() == QImage::Format_ARGB32_Premultiplied;
}

// The window's pixels are 32 bits of 0xAARRGGBB in the host's byte order,
// as Qt's 32-bit images hold them: Qt then sends its image as it is too.
bool takesAsItIs(const xcb_setup_t *setup, uint8_t depth, xcb_visualid_t visual)
{
    const uint8_t order = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? XCB_IMAGE_ORDER_LSB_FIRST
                                                                        : XCB_IMAGE_ORDER_MSB_FIRST;
    if (setup->image_byte_order != order || (depth != 24 && depth != 32))
        return false;
    // Depth counts only the meaningful bits: a server may store depth 24 in 24 or in 32 bits per
    // pixel. Only 32 matches the four bytes a pixel that put() sends.
    bool packed = false;
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it)) {
        if (it.data->depth == depth)
            packed = it.data->bits_per_pixel == 32 && it.data->scanline_pad == 32;
    }
    if (!packed)
        return false;
    for (auto screen = xcb_setup_roots_iterator(setup); screen.rem; xcb_screen_next(&screen)) {
        for (auto d = xcb_screen_allowed_depths_iterator(screen.data); d.rem; xcb_depth_next(&d)) {
            for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) {
                if (v.data->visual_id == visual)
                    return d.data->depth == depth &&
                           v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR &&
                           v.data->red_mask == 0xff0000 && v.data->green_mask == 0xff00 &&
                           v.data->blue_mask == 0xff;
            }
        }
    }
    return false;
}

} // namespace

std::unique_ptr<XcbRowFlush> XcbRowFlush::create(QWindow *window, const QImage &image)
{
    if (!window || !QX11Info::isPlatformX11() || window->devicePixelRatio() != 1.0 ||
        !qtImageFormat(image))
        return nullptr;
    xcb_connection_t *connection = QX11Info::connection();
    if (!connection || xcb_connection_has_error(connection))
        return nullptr;

    // Once for each native window: a wrong depth or visual would only show
    // as an X error, or as wrong colours.
    const auto id = xcb_window_t(window->winId());
    // Both requests go out before either reply is read, so the two share one wait for the server.
    const auto geometryCookie = xcb_get_geometry(connection, id);
    const auto attributesCookie = xcb_get_window_attributes(connection, id);
    xcb_get_geometry_reply_t *geometry =
        xcb_get_geometry_reply(connection, geometryCookie, nullptr);
    xcb_get_window_attributes_reply_t *attributes =
        xcb_get_window_attributes_reply(connection, attributesCookie, nullptr);
    // A failed request gives a null reply, and the order of the && keeps it from being read. The
    // depth is copied out before the replies are freed.
    const bool fits = geometry && attributes &&
                      takesAsItIs(xcb_get_setup(connection), geometry->depth, attributes->visual);
    const uint8_t depth = geometry ? geometry->depth : 0;
    std::free(geometry);
    std::free(attributes);
    if (!fits)
        return nullptr;

    std::unique_ptr<XcbRowFlush> flush(new XcbRowFlush);
    flush->connection = connection;
    flush->window = id;
    flush->depth = depth;
    // The length comes in four-byte units: 65535 means 262140 bytes. Widening before the
    // multiplication keeps a large limit from overflowing 32 bits.
    flush->maxRequestBytes = uint64_t(xcb_get_maximum_request_length(connection)) * 4;
    flush->gc = xcb_generate_id(connection);
    xcb_create_gc(connection, flush->gc, flush->window, 0, nullptr);
    return flush;
}

XcbRowFlush::~XcbRowFlush()
{
    if (gc && !xcb_connection_has_error(connection)) {
        xcb_free_gc(connection, gc);
        xcb_flush(connection);
    }
}

bool XcbRowFlush::serves(const QWindow *w, const QImage &image) const
{
    return w && uint32_t(w->winId()) == window && w->devicePixelRatio() == 1.0 &&
           qtImageFormat(image);
}

bool XcbRowFlush::put(const QImage &image, const QRegion &region)
{
    const QRect bounds = image.rect();
    // A full pass before the first send keeps a refusal from leaving half the region drawn. With a
    // limit of 262140 bytes, 1920 by 30 pixels (230400 bytes) passes and 1920 by 40 (307200) does
    // not.
    for (const QRect &rect : region) {
        const uint64_t bytes = uint64_t(rect.width()) * uint64_t(rect.height()) * 4;
        if (!bounds.contains(rect) || bytes + sizeof(xcb_put_image_request_t) > maxRequestBytes)
            return false;
    }
    for (const QRect &rect : region) {
        // A request takes its rows packed; the image's lines are longer.
        const size_t width = size_t(rect.width());
        rows.resize(width * size_t(rect.height()));
        for (int y = 0; y < rect.height(); ++y) {
            // For x = 10 and width 3, each line gives 12 bytes from its byte 40 on, and line y
            // lands at rows[3 * y].
            std::memcpy(rows.data() + size_t(y) * width,
                        image.constScanLine(rect.y() + y) + size_t(rect.x()) * 4, width * 4);
        }
        // xcb has copied or written the data when the call returns, so rows is free for the next
        // rectangle.
        xcb_put_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, gc, uint16_t(rect.width()),
                      uint16_t(rect.height()), int16_t(rect.x()), int16_t(rect.y()), 0, depth,
                      uint32_t(rows.size() * 4), reinterpret_cast<const uint8_t *>(rows.data()));
    }
    xcb_flush(connection);
    return true;
}
