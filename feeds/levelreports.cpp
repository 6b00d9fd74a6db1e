// SPDX-License-Identifier: GPL-3.0-or-later
#include "levelreports.h"

#include <algorithm>

namespace Feeds {

// Floors each set of levels, keeps it as the newest and hands it to the listeners in turn on the
// caller's thread; one mutex covers the stored levels and the listener list.
void LevelReports::report(const Levels &reported)
{
    Levels levels;
    // Written so that NaN, which compares false, lands on the floor too.
    std::transform(reported.begin(), reported.end(), levels.begin(),
                   [](double db) { return db >= levelFloor ? db : levelFloor; });
    std::lock_guard<std::mutex> lock(mutex);
    last = levels;
    // The mutex is not recursive: a listener must not call newest() or unlisten() from here.
    for (const auto &l : listeners)
        l.second(levels);
}

Levels LevelReports::newest() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return last;
}

int LevelReports::listen(Listener listener)
{
    std::lock_guard<std::mutex> lock(mutex);
    listeners.emplace_back(nextId, std::move(listener));
    return nextId++;
}

void LevelReports::unlisten(int id)
{
    std::lock_guard<std::mutex> lock(mutex);
    // An id that is not in the list removes nothing.
    listeners.erase(std::remove_if(listeners.begin(), listeners.end(),
                                   [id](const auto &l) { return l.first == id; }),
                    listeners.end());
}

} // namespace Feeds
