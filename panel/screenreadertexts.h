// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shownstate.h"

#include <QObject>

#include <array>

class QWidget;
class ZELAnnouncer;

// What a screen reader says of the lamps, the module buttons and the link:
// each widget's accessible name carries its state, so that it is read out as
// "On air 1, lit"; and what an operator must not miss, told when it happens
// (the link lost and back, the microphone's warning starting, the end time
// reached). Nothing else is told: the names say the rest when asked.
class ScreenReaderTexts : public QObject
{
    Q_OBJECT

public:
    using Lamps = std::array<QWidget *, Shown::LampCount>;
    using Modules = std::array<QWidget *, 6>;

    // window: whose description says whether the console is there.
    // announcerParent: where the invisible announcer goes.
    ScreenReaderTexts(QWidget *window, QWidget *announcerParent, const Lamps &lamps,
                      const Modules &modules, QWidget *linkBanner, QObject *parent = nullptr);

    // The names of what is shown, each set only when it changes: setting a
    // name tells a running screen reader.
    void tell(const ShownState &shown);

    void micWarningChanged(bool warning);
    void endTimeReached();

    ZELAnnouncer &announcer() const { return *teller; }

private:
    void announceLink(bool online);

    QWidget *window = nullptr;
    Lamps lamps{};
    Modules modules{};
    QWidget *linkBanner = nullptr;
    ZELAnnouncer *teller = nullptr;
    bool announcedOnline = false;
    bool announcedMicWarning = false;
};
