// SPDX-License-Identifier: GPL-3.0-or-later
// The window's inputs to what it shows, read once per redraw, and the two
// places that only report what is shown: the accessible names and the feeds.
#include "mainwindow.h"

#include "consolelink.h"
#include "mictimer.h"

ShownState MainWindow::shownNow()
{
    ShownLink shownLink;
    // The window asks before its link exists (the form's first names).
    if (consoleLink) {
        shownLink.online = consoleLink->isOnline();
        shownLink.openFailure = consoleLink->openFailure();
        shownLink.waiting = consoleLink->isWatching();
        shownLink.lostAt = consoleLink->lostAt();
        shownLink.host = consoleLink->host();
        shownLink.receivePort = consoleLink->receivePort();
        shownLink.heard = consoleLink->wasHeard();
    }
    shownLink.live = mic->isLive();
    return ::shownState(console.snapshot(), shownLink, mic->since(), captions);
}

void MainWindow::tellShownState(const ShownState &shown)
{
    updateAccessibleTexts(shown);
    publishFeedState(shown);
}
