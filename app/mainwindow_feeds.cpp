// SPDX-License-Identifier: GPL-3.0-or-later
// What the window hands the web view and the MQTT feed: the state it shows.
// The level reports reach the feeds from Callback (feedLevels), without the
// GUI thread. Nothing comes back.
#include "mainwindow.h"

#include "lampcolumn.h"
#include "launcher.h"

void MainWindow::publishFeedState(const ShownState &shown)
{
    Feeds::State s;
    s.online = shown.online;
    for (size_t i = 0; i < s.modules.size(); ++i) {
        const ShownModule &from = shown.modules[i];
        Feeds::Module &m = s.modules[i];
        m.on = from.on;
        m.second = from.second;
        m.colours = from.codes;
        m.voicetrack = from.voicetrack;
        m.caption = from.caption;
    }
    s.lamps = shown.lamps;
    s.micSince = shown.micSince;
    s.silenceThreshold = shown.silenceThreshold;
    s.silenceLeft = lampsShown->silenceMarks()[0];
    s.silenceRight = lampsShown->silenceMarks()[1];
    feeds->setState(s);
}
