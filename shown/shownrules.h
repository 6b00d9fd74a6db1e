// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "consolestate.h"

#include <array>
#include <cstdint>

namespace Shown {

// The seven signal lamps, top to bottom of the window's column: the one order
// that the images, the accessible names, the feeds' keys and the console's
// flags are listed in, in one table (lampFacts).
enum Lamp
{
    TelephoneLamp,
    OnAir1Lamp,
    OnAir2Lamp,
    NonStopLamp,
    SilenceAlarmLamp,
    MicOnLamp,
    CrmMuteLamp,
    LampCount
};

struct LampFacts
{
    // The images' name: signals/<image>-active.png and -inactive.png.
    const char *image;
    // For the screen reader's tr() (QT_TRANSLATE_NOOP).
    const char *name;
    // The lamp's key in the feeds' documents.
    const char *key;
    // The console's flag that lights it.
    int32_t ConsoleState::Snapshot::*field;
};

const LampFacts &lampFacts(Lamp lamp);

// A console flag is set only when it equals 1; 0, 2 and anything else are off.
constexpr bool flagSet(int32_t value)
{
    return value == 1;
}

// The console's colour codes: 1 red, 2 green, anything else grey.
enum class Colour
{
    Red,
    Green,
    Grey
};

constexpr Colour colourOf(int32_t code)
{
    return code == 1 ? Colour::Red : code == 2 ? Colour::Green : Colour::Grey;
}

// "red", "green" or "grey": in the images' names and in the feeds.
const char *colourWord(Colour colour);

// A module's three codes: when on, when on in the second state, when off.
using ColourCodes = std::array<int32_t, 3>;

// The code a module shows when it does not flash; the second state counts
// only while the module is on.
constexpr int32_t steadyCode(bool on, bool second, const ColourCodes &codes)
{
    return !on ? codes[2] : second ? codes[1] : codes[0];
}

// Which programme channels the meters mark for silence detection, left and
// right, from the console's configuration; an unknown channel selection
// keeps the marks as they were.
std::array<bool, 2> silenceMarks(int32_t enabled, int32_t channel,
                                 const std::array<bool, 2> &before);

} // namespace Shown
