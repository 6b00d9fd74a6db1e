// SPDX-License-Identifier: GPL-3.0-or-later
// The window's inputs to what it shows, read once per redraw, and the two
// places that only report what is shown: the accessible names and the feeds.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "consolelink.h"
#include "lampcolumn.h"
#include "linkbanner.h"
#include "mictimer.h"
#include "modulestrip.h"
#include "screenreadertexts.h"
#include "zelanalogclock.h"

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
    return ::shownState(console.snapshot(), shownLink, mic->since(), modules->captions());
}

void MainWindow::tellShownState(const ShownState &shown)
{
    screenReaderTexts->tell(shown);
    publishFeedState(shown);
}

// Made before the link banner, which lies beneath the settings button, and
// in the order the buttons lie above the form and Tab reaches them: the
// settings button, NON STOP, the modules.
void MainWindow::createPanel()
{
    lampsShown = new LampColumn(this,
                                {ui->label_telring, ui->label_onair1, ui->label_onair2, nullptr,
                                 ui->label_silence, ui->label_micon, ui->label_crmmute},
                                this);
    modules = new ModuleStrip(this,
                              {ui->label_src_1, ui->label_src_2, ui->label_src_3, ui->label_src_4,
                               ui->label_src_5, ui->label_src_6},
                              this);
    lampsShown->setShownSource([this] { return shownNow(); });
    modules->setShownSource([this] { return shownNow(); });
    connect(modules, &ModuleStrip::flashed, this, &MainWindow::tellShownState);
    connect(lampsShown, &LampColumn::settingsPressed, this, &MainWindow::openSettings);
    connect(lampsShown, &LampColumn::nonStopPressed, this,
            [this] { orvane_remote_non_stop(consoleLink->handle(), ORVANE_ACTION_TOGGLE); });
    connect(modules, &ModuleStrip::toggleRequested, this, [this](int module) {
        orvane_remote_on(consoleLink->handle(), module, ORVANE_ACTION_TOGGLE);
    });
}

// Between the clock's warning and the bus marks, among the form's widgets.
void MainWindow::createScreenReaderTexts()
{
    ScreenReaderTexts::Modules buttons;
    for (int i = 0; i < ModuleStrip::moduleCount; ++i)
        buttons[i] = modules->button(i);
    screenReaderTexts = new ScreenReaderTexts(this, ui->centralWidget, lampsShown->lamps(), buttons,
                                              linkBanner, this);
    connect(ui->AnalogClock, &ZELAnalogClock::endTimeReached, screenReaderTexts,
            &ScreenReaderTexts::endTimeReached);
}

void MainWindow::onRedrawModules()
{
    const ShownState shown = shownNow();
    modules->show(shown);
    tellShownState(shown);
}

void MainWindow::onRedrawSignals()
{
    const ShownState shown = shownNow();
    lampsShown->show(shown);
    tellShownState(shown);
}
