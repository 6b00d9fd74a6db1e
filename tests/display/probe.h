// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "eventcounter.h"
#include "mainwindowprobe.h"
#include "orvanefake.h"

#include <QEvent>
#include <QObject>
#include <QTimer>

#include <cstring>

// The console sends one message: through the test double to the callback
// that the window registered, on the GUI thread, so the window's signals
// reach their slots at once.
template <typename T> bool consoleSends(uint32_t code, const T &payload)
{
    const auto *p = reinterpret_cast<const uint8_t *>(&payload);
    return OrvaneFake::deliver(code, std::vector<uint8_t>(p, p + sizeof payload));
}

using OrvaneFake::callsOf;

// The console's silence detection: the threshold in dB, the channel (0 left,
// 1 right, 2 both) and whether it is on (1).
inline bool consoleSendsSilence(int8_t threshold, int32_t channel, int32_t enabled)
{
    uint8_t payload[ORVANE_MSG_SILENCE_CONFIG_SIZE] = {};
    std::memcpy(payload + ORVANE_SILENCE_THRESHOLD_OFFSET, &threshold, sizeof threshold);
    std::memcpy(payload + ORVANE_SILENCE_CHANNEL_OFFSET, &channel, sizeof channel);
    std::memcpy(payload + ORVANE_SILENCE_ENABLED_OFFSET, &enabled, sizeof enabled);
    return consoleSends(ORVANE_MSG_SILENCE_CONFIG, payload);
}

// The console answers: its first level report brings the link up, with the
// meters resting on the floor.
inline bool linkComesUp(MainWindow &w)
{
    const float levels[6] = {-50.0f, -50.0f, 0.0f, 0.0f, -50.0f, -50.0f};
    return consoleSends(ORVANE_MSG_LEVELS, levels) && w.link().isOnline();
}
