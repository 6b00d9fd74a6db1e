// SPDX-License-Identifier: GPL-3.0-or-later
#include "lamps.h"

#include <array>

namespace {

// Hands out ready-made style sheets, a lit and a dark one for each lamp, all built on the first
// call and returned by reference from then on.
struct Sheets
{
    QString active;
    QString inactive;
};

QString sheet(Shown::Lamp lamp, const char *state)
{
    return QStringLiteral("image: url(:/resources/png/OrvaneMeterIcons2/signals/%1-%2.png);")
        .arg(QLatin1String(Shown::lampFacts(lamp).image), QLatin1String(state));
}

} // namespace

// Built once, so that a redraw only hands out shared strings.
const QString &lampSheet(Shown::Lamp lamp, bool active)
{
    static const auto sheets = [] {
        std::array<Sheets, Shown::LampCount> s;
        for (int i = 0; i < Shown::LampCount; ++i)
            s[i] = {sheet(Shown::Lamp(i), "active"), sheet(Shown::Lamp(i), "inactive")};
        return s;
    }();
    // The lamp is used as an index unchecked, so it must be below Shown::LampCount.
    return active ? sheets[lamp].active : sheets[lamp].inactive;
}
