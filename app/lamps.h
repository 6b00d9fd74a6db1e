// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The seven signal lamps, top to bottom of the column, and the style sheets
// that show each one lit or dark. One table, so the link-loss path and the
// signal redraw can never disagree about a lamp's image.
enum LampIndex
{
    TelRing,
    OnAir1,
    OnAir2,
    NonStop,
    Silence,
    MicOn,
    CrmMute,
    LampCount
};

const QString &lampSheet(LampIndex index, bool active);
