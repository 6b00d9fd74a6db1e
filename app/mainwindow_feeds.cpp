// SPDX-License-Identifier: GPL-3.0-or-later
// What the window hands the web view and the MQTT feed: the state it shows.
// The level reports reach the feeds from Callback (feedLevels), without the
// GUI thread. Nothing comes back.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "launcher.h"
#include "zelppmmeter.h"

#include <QDateTime>

#include <cstdlib>

void MainWindow::publishFeedState()
{
    const ConsoleState::Snapshot c = console.snapshot();
    const bool online = link->isOnline();
    Feeds::State s;
    s.online = online;
    const QLabel *const captions[6] = {ui->label_src_1, ui->label_src_2, ui->label_src_3,
                                       ui->label_src_4, ui->label_src_5, ui->label_src_6};
    for (size_t i = 0; i < s.modules.size(); ++i) {
        Feeds::Module &m = s.modules[i];
        m.caption = captions[i]->text();
        // Without the console the window shows every button grey.
        if (!online)
            continue;
        m.on = c.moduleOn[i] == 1;
        m.second = c.moduleAlt[i] == 1;
        for (size_t k = 0; k < m.colours.size(); ++k)
            m.colours[k] = c.moduleColor[i][k];
        m.voicetrack = c.moduleVoicetrack[i] != 0;
    }
    // As the window: the telephone lamp outlasts a lost link, the others go dark.
    s.lamps[Feeds::TelephoneLamp] = c.telRing == 1;
    s.lamps[Feeds::OnAir1Lamp] = online && c.onAir1 == 1;
    s.lamps[Feeds::OnAir2Lamp] = online && c.onAir2 == 1;
    s.lamps[Feeds::NonStopLamp] = online && c.nonStop == 1;
    s.lamps[Feeds::SilenceAlarmLamp] = online && c.silenceAlarm == 1;
    s.lamps[Feeds::MicOnLamp] = online && c.micOn == 1;
    s.lamps[Feeds::CrmMuteLamp] = online && c.crmMute == 1;

    if (c.micOn == 1 && micElapsed.isValid()) {
        // The wall clock's start of the timer the window shows; kept unless
        // it moved by more than the rounding of two readings, so a redraw
        // alone is no change.
        // A count kept across a loss or a repeated report keeps its start.
        const qint64 since = QDateTime::currentMSecsSinceEpoch() - micElapsed.elapsed();
        if (feedMicSince == 0 || std::llabs(since - feedMicSince) > 500)
            feedMicSince = since;
        s.micSince = feedMicSince;
    } else if (!micCounting) {
        feedMicSince = 0;
    }
    s.silenceThreshold = double(c.silenceThreshold);
    s.silenceLeft = ui->ProgLeft->getSilenceDetectionEnable();
    s.silenceRight = ui->ProgRight->getSilenceDetectionEnable();
    feeds->setState(s);
}
