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
    if (link) {
        shownLink.online = link->isOnline();
        shownLink.openFailure = link->openFailure();
        shownLink.waiting = link->isWatching();
        shownLink.lostAt = link->lostAt();
        shownLink.host = link->host();
        shownLink.receivePort = link->receivePort();
        shownLink.heard = link->wasHeard();
    }
    shownLink.live = mic->isLive();
    return ::shownState(console.snapshot(), shownLink, mic->since(), captions);
}

void MainWindow::tellShownState(const ShownState &shown)
{
    updateAccessibleTexts(shown);
    publishFeedState(shown);
}
