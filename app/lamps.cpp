// SPDX-License-Identifier: GPL-3.0-or-later
#include "lamps.h"

#include <array>

namespace {

// Maps a lamp and its lit or dark state to a ready-made style sheet, by picking one of the two
// strings in that lamp's row of a constant table.
struct Lamp
{
    // A whole image declaration, not a bare resource path, so it can be used as a style sheet
    // unchanged.
    QString active;
    QString inactive;
};

} // namespace

// Built once, so that a redraw only hands out shared strings.
const QString &lampSheet(LampIndex index, bool active)
{
    // Rows are matched to LampIndex by position alone, so both must be reordered together: MicOn
    // is 5 and picks the sixth row, micon. An enumerator added before LampCount without a row
    // still compiles and yields empty strings.
    static const std::array<Lamp, LampCount> lamps = {{
        {QStringLiteral("image: url(:/resources/png/OrvaneMeterIcons2/signals/phone-active.png);"),
         QStringLiteral(
             "image: url(:/resources/png/OrvaneMeterIcons2/signals/phone-inactive.png);")},
        {QStringLiteral("image: url(:/resources/png/OrvaneMeterIcons2/signals/onair1-active.png);"),
         QStringLiteral(
             "image: url(:/resources/png/OrvaneMeterIcons2/signals/onair1-inactive.png);")},
        {QStringLiteral("image: url(:/resources/png/OrvaneMeterIcons2/signals/onair2-active.png);"),
         QStringLiteral(
             "image: url(:/resources/png/OrvaneMeterIcons2/signals/onair2-inactive.png);")},
        {QStringLiteral(
             "image: url(:/resources/png/OrvaneMeterIcons2/signals/nonstop-active.png);"),
         QStringLiteral(
             "image: url(:/resources/png/OrvaneMeterIcons2/signals/nonstop-inactive.png);")},
        {QStringLiteral(
             "image: url(:/resources/png/OrvaneMeterIcons2/signals/silence-active.png);"),
         QStringLiteral(
             "image: url(:/resources/png/OrvaneMeterIcons2/signals/silence-inactive.png);")},
        {QStringLiteral("image: url(:/resources/png/OrvaneMeterIcons2/signals/micon-active.png);"),
         QStringLiteral(
             "image: url(:/resources/png/OrvaneMeterIcons2/signals/micon-inactive.png);")},
        {QStringLiteral(
             "image: url(:/resources/png/OrvaneMeterIcons2/signals/crmmute-active.png);"),
         QStringLiteral(
             "image: url(:/resources/png/OrvaneMeterIcons2/signals/crmmute-inactive.png);")},
    }};
    // The index must be below LampCount, as operator[] checks no range. Both branches name strings
    // in the static table, so the returned reference outlives the call.
    return active ? lamps[index].active : lamps[index].inactive;
}
