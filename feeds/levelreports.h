// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "feedstate.h"
#include "levelscale.h"

#include <functional>
#include <mutex>
#include <vector>

namespace Feeds {

// What lies below the meters' floor, and a level that is no number, goes out
// as the floor. Above the scale's ceiling a level is kept as it came, for
// whatever marks an over.
constexpr double levelFloor = LevelScale::floor;
constexpr Levels floorLevels{levelFloor, levelFloor, levelFloor, levelFloor};

// The console's level reports, handed over as they arrive on the console
// library's thread, to the feeds' own threads: a steady tone keeps reaching
// the feeds while the meters rest, and the GUI thread is never woken for it.
class LevelReports
{
public:
    // Runs on the reporting thread, under this object's lock: it must only
    // store the levels and wake its own thread.
    using Listener = std::function<void(const Levels &)>;

    LevelReports() = default;
    LevelReports(const LevelReports &) = delete;
    LevelReports &operator=(const LevelReports &) = delete;

    // Any thread. Each level is held at the floor.
    void report(const Levels &levels);
    // The newest report, the floor before the first.
    Levels newest() const;

    // Returns an id for unlisten().
    int listen(Listener listener);
    // Once it returns, the listener is not running and never runs again.
    void unlisten(int id);

private:
    mutable std::mutex mutex;
    Levels last = floorLevels;
    std::vector<std::pair<int, Listener>> listeners;
    int nextId = 1;
};

} // namespace Feeds
