// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRegion>

#include <cstdint>
#include <memory>
#include <vector>

class QImage;
class QWindow;
struct xcb_connection_t;

// Puts a few rows of a window's backing store on its X11 window as plain
// image requests, written at once. Qt's own flush puts them from shared
// memory and so must wait for the X server before the next paint of the
// same rows, one round trip for each frame of a moving bar; rows as small
// as a bar's move are cheaper to send than to wait for.
class XcbRowFlush
{
public:
    // Null where the window is no X11 window, or where its backing store's
    // pixels are not what the window's visual takes as they are.
    static std::unique_ptr<XcbRowFlush> create(QWindow *window, const QImage &image);
    ~XcbRowFlush();

    // The window this was made for, as it is now: a new native window
    // needs a new one.
    bool serves(const QWindow *window, const QImage &image) const;

    // Sends the region's pixels of the backing store's image; false, with
    // nothing sent, where a rectangle does not fit in one request.
    bool put(const QImage &image, const QRegion &region);

private:
    XcbRowFlush() = default;

    xcb_connection_t *connection = nullptr;
    uint32_t window = 0;
    uint32_t gc = 0;
    uint8_t depth = 0;
    uint64_t maxRequestBytes = 0;
    std::vector<uint32_t> rows;
};
