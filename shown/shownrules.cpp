// SPDX-License-Identifier: GPL-3.0-or-later
#include "shownrules.h"

#include <QtGlobal>

namespace Shown {

// Turns the console's integers into what is shown. lampFacts is indexed by the Lamp enum, so its
// rows must keep that order and LampCount is no valid argument; callers read a lamp's flag through
// the row's member pointer. silenceMarks keeps no state and relies on the caller to pass the
// earlier marks.
const LampFacts &lampFacts(Lamp lamp)
{
    using S = ConsoleState::Snapshot;
    static const LampFacts lamps[LampCount] = {
        {"phone", QT_TRANSLATE_NOOP("ScreenReaderTexts", "Telephone"), "telephone", &S::telRing},
        {"onair1", QT_TRANSLATE_NOOP("ScreenReaderTexts", "On air 1"), "onAir1", &S::onAir1},
        {"onair2", QT_TRANSLATE_NOOP("ScreenReaderTexts", "On air 2"), "onAir2", &S::onAir2},
        {"nonstop", QT_TRANSLATE_NOOP("ScreenReaderTexts", "Non-stop"), "nonStop", &S::nonStop},
        {"silence", QT_TRANSLATE_NOOP("ScreenReaderTexts", "Silence alarm"), "silenceAlarm",
         &S::silenceAlarm},
        {"micon", QT_TRANSLATE_NOOP("ScreenReaderTexts", "Microphone on"), "micOn", &S::micOn},
        {"crmmute", QT_TRANSLATE_NOOP("ScreenReaderTexts", "Control room mute"), "crmMute",
         &S::crmMute},
    };
    return lamps[lamp];
}

const char *colourWord(Colour colour)
{
    switch (colour) {
    case Colour::Red:
        return "red";
    case Colour::Green:
        return "green";
    case Colour::Grey:
        // Leaving the switch gives grey to a value outside the enum too.
        break;
    }
    return "grey";
}

std::array<bool, 2> silenceMarks(int32_t enabled, int32_t channel,
                                 const std::array<bool, 2> &before)
{
    if (!flagSet(enabled))
        return {false, false};
    // With channel 7 and earlier marks {true, false}, the result is {true, false} again.
    switch (channel) {
    case 0:
        return {true, false};
    case 1:
        return {false, true};
    case 2:
        return {true, true};
    default:
        return before;
    }
}

} // namespace Shown
