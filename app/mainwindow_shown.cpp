// SPDX-License-Identifier: GPL-3.0-or-later
// The window's inputs to what it shows, read once per redraw, and the two
// places that only report what is shown: the accessible names and the feeds.
#include "mainwindow.h"

#include "consolelink.h"
#include <QDateTime>

#include <QTimer>

#include <cstdlib>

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
    shownLink.live = micDisplayLive;
    return ::shownState(console.snapshot(), shownLink, micStart(), captions);
}

qint64 MainWindow::micStart()
{
    if (console.snapshot().micOn != 1 || !micElapsed.isValid()) {
        // A count kept across a loss keeps its start for when the microphone
        // shows on again.
        if (!micCounting)
            micSince = 0;
        return 0;
    }
    // The wall clock's start of the timer the window shows; kept unless it
    // moved by more than the rounding of two readings, so a redraw alone is
    // no change.
    const qint64 since = QDateTime::currentMSecsSinceEpoch() - micElapsed.elapsed();
    if (micSince == 0 || std::llabs(since - micSince) > 500)
        micSince = since;
    return micSince;
}

void MainWindow::tellShownState(const ShownState &shown)
{
    updateAccessibleTexts(shown);
    publishFeedState(shown);
}
