// SPDX-License-Identifier: GPL-3.0-or-later
// The window's construction and teardown, the decoding of console messages
// and the supervision of the console link.
#include "mainwindow.h"
#include "backdrop.h"
#include "lampcolumn.h"
#include "linkbanner.h"
#include "mictimer.h"
#include "modulestrip.h"
#include "screenreadertexts.h"
#include "ui_mainwindow.h"

#include "launcher.h"

#include "clockface.h"
#include "placewatcher.h"
#include "zelaccessible.h"
#include "zelppmmeter.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

const char *const onlineArtwork = ":/resources/png/background_online.png";
const char *const offlineArtwork = ":/resources/png/background_offline.png";

} // namespace

void myCallback(Callback_st *record, void *context)
{
    if (record && context)
        static_cast<MainWindow *>(context)->Callback(record);
}

MainWindow::MainWindow(QWidget *parent) : MainWindow(StartOptions(), parent) {}

MainWindow::MainWindow(const StartOptions &options, QWidget *parent)
    : QMainWindow(parent), ui(new Ui::MainWindow), startOptions(options),
      windowPlace(this, options.screen, options.fullscreen)
{
    ui->setupUi(this);
    // Before anything the window shows changes: the feeds keep the state
    // for the moment they start.
    feeds = new Feeds::Launcher(startOptions.profile, startOptions.feeds, &feedLevels,
                                Feeds::Launcher::installedModule(), this);
    connect(feeds, &Feeds::Launcher::problemsChanged, this, &MainWindow::showLinkState);
    // The form's text only gives the label its translation; the display tick
    // shows it, with a time, once the console reports the microphone on.
    mic = new MicTimer(ui->label_mictime, console, this);

    QCoreApplication::setOrganizationName(QLatin1String(StoreNames::organization));
    QCoreApplication::setOrganizationDomain(QStringLiteral("zelmark.example"));
    QCoreApplication::setApplicationName(QLatin1String(StoreNames::application));
    if (!startOptions.profile.isDefault())
        setWindowTitle(tr("%1 - profile %2").arg(windowTitle(), startOptions.profile.name()));

    ui->footerlabel->setText(
        tr("Zelmark Broadcast Systems - version %1.%2.%3.%4").arg(1).arg(0).arg(2).arg(0));

    createPanel();

    // Over the title band, beneath the settings button, which stays usable.
    linkBanner = new LinkBanner(this);
    linkBanner->setObjectName(QStringLiteral("linkBanner"));
    linkBanner->setGeometry(40, 27, 850, 27);
    linkBanner->stackUnder(lampsShown->settingsButton());
    linkBanner->hide();

    clock = new ClockFace(ui->AnalogClock, ui->DigitalClock, this);
    createScreenReaderTexts();
    marks = new BusMarks(ui->centralWidget, meters(), this);
    createBackdrop();

    resetMeters();

    for (ZELPPMMeter *meter : {ui->ProgLeft, ui->ProgRight, ui->CrmLeft, ui->CrmRight})
        meter->setGradientForground(true);

    ZEL::installAccessibleInterfaces();
    ui->ProgLeft->setAccessibleName(tr("Programme left"));
    ui->ProgRight->setAccessibleName(tr("Programme right"));
    ui->CrmLeft->setAccessibleName(tr("Control room left"));
    ui->CrmRight->setAccessibleName(tr("Control room right"));

    const QString heading = QStringLiteral("QLabel\n{\ncolor: rgb(255, 255, 255);\n}");
    for (QLabel *label : {ui->proglabel, ui->crmlabel, ui->timelabel, ui->signalslabel})
        label->setStyleSheet(heading);

    connect(this, &MainWindow::doRedrawModules, this, &MainWindow::onRedrawModules);
    connect(this, &MainWindow::doRedrawSignals, this, &MainWindow::onRedrawSignals);
    connect(this, &MainWindow::doHandleMicTimer, mic, &MicTimer::micReported);
    connect(mic, &MicTimer::counted, this, [this] { publishFeedState(shownNow()); });
    connect(mic, &MicTimer::warningChanged, screenReaderTexts,
            &ScreenReaderTexts::micWarningChanged);
    connect(this, &MainWindow::doConfigSilenceDetection, this,
            &MainWindow::onConfigSilenceDetection);

    meterFrames = new MeterFrames(this, meters(), console, &monotonicNow, this);
    meterFrames->setBusMarks(marks);
    connect(meterFrames, &MeterFrames::drawn, this, &MainWindow::metersDrawn);
    consoleLink = new ConsoleLink(myCallback, this, &monotonicNow, this);
    // The frames run on this thread anyway: they keep the watchdog's expiry
    // ahead, which the link owns.
    meterFrames->setWatchdog(consoleLink);
    // Observable on the library's thread, as the report comes.
    connect(consoleLink, &ConsoleLink::reportedWhileDown, this, &MainWindow::doKeepAliveTimer,
            Qt::DirectConnection);
    connect(consoleLink, &ConsoleLink::opened, this, &MainWindow::showLinkState);
    connect(consoleLink, &ConsoleLink::openFailed, this, &MainWindow::showLinkState);
    connect(consoleLink, &ConsoleLink::stateRequested, mic,
            [this] { mic->stateRequested(consoleLink->quietNs()); });
    connect(consoleLink, &ConsoleLink::online, this, [this] {
        modules->linkUp();
        onlineStatusChanged();
    });
    connect(consoleLink, &ConsoleLink::lost, this, &MainWindow::onLinkLost);

    windowBackdrop->setArtwork(QString::fromLatin1(offlineArtwork));
    // paintEvent covers every pixel itself, so the toolkit need not fill the
    // window with the palette first at every repaint beneath a child.
    setAttribute(Qt::WA_OpaquePaintEvent);

    readSettings();
    applyDisplay();
    clock->start();
    tellShownState(shownNow());
    feeds->start();
    // A place the user gave the window is kept from then on, also when the
    // desktop goes away before the program ends.
    connect(new PlaceWatcher(this), &PlaceWatcher::settled, this, &MainWindow::writeSettings);

    // Last, so that no console message reaches a window still being built.
    startCommunication();
}

void MainWindow::setMonotonicClock(int64_t (*clock)())
{
    consoleLink->setClock(clock);
    meterFrames->setClock(clock);
}

MainWindow::~MainWindow()
{
    writeSettings();
    // Before the console link: the feeds' last word is the link going offline.
    delete feeds;
    feeds = nullptr;
    // Joins the library's thread: no callback can run once it returns, so
    // neither the console state nor the form is touched after this point.
    delete consoleLink;
    consoleLink = nullptr;
    delete ui;
    ui = nullptr;
}

void MainWindow::Callback(Callback_st *record)
{
    const void *payload = record->payload;
    if (!payload)
        return;

    const bool levels = record->code == ORVANE_MSG_LEVELS;
    // The report's time on the meters' clock, which is the watchdog's too.
    const int64_t now = levels ? meterFrames->now() : 0;
    // The time first, then the watchdog, then the levels: a watchdog that
    // finds the link lost has reset the targets before these are stored.
    if (levels)
        consoleLink->reported(now);

    std::array<double, 4> reported;
    switch (console.apply(record->code, payload, now, &reported)) {
    case ConsoleState::RedrawModules:
        emit doRedrawModules();
        break;
    case ConsoleState::ConfigSilenceDetection:
        emit doConfigSilenceDetection();
        break;
    case ConsoleState::SourceCaptions: {
        const std::array<bool, ORVANE_SOURCE_COUNT> flags = console.snapshot().sourceTypes;
        // Labels belong to the GUI thread. Bound to the window, the call is
        // dropped if the window is gone before the event loop gets to it.
        QMetaObject::invokeMethod(
            this,
            [this, flags] {
                modules->setSources(flags);
                tellShownState(shownNow());
            },
            Qt::QueuedConnection);
        break;
    }
    case ConsoleState::RedrawSignals:
        emit doRedrawSignals();
        break;
    case ConsoleState::HandleMicTimerAndRedrawSignals:
        emit doHandleMicTimer();
        emit doRedrawSignals();
        break;
    case ConsoleState::VoicetrackFlags:
        // No redraw of its own: the next module redraw or voice-track tick
        // picks the flags up; the tick rests while no module is flagged.
        QMetaObject::invokeMethod(
            this, [this] { modules->voicetrackFlagsChanged(consoleLink->isOnline()); },
            Qt::QueuedConnection);
        break;
    case ConsoleState::LevelsReported:
        // Once per report, on the library's thread: the feeds, the over
        // counts and the frames see every report, also while every bar rests.
        // A report's way from here to the screen, by the files of ours its
        // code runs in, none entered twice: levelreports (the feeds) ->
        // meterframes (the marks' reports and the wake decision, through
        // markreports.h; then the queued frame: the newest report, the
        // ballistics and the watchdog kept ahead, through the headers) ->
        // busmarks (only while a mark is shown: the holds, readouts and
        // overs, which touch no meter) -> zelppmmeter (each bar with its hold
        // mark, then their rows) -> xcbrowflush; the frame slots are a
        // header's. Five files with this one, six with the marks. Now and
        // then more: a frame that changes a readout or an over count formats
        // it in zelaccessible and sets the badges in zelbadge, before
        // zelppmmeter; with a feed on, the report goes on from levelreports
        // to the feeds' listeners in hub, webserver and mqttpublisher.
        feedLevels.report({reported[0], reported[1], reported[2], reported[3]});
        meterFrames->levelsReported(reported, now);
        break;
    case ConsoleState::Nothing:
        break;
    }
}

void MainWindow::startCommunication()
{
    consoleLink->setAddress(connection.remoteHost, connection.udpRecvPort, connection.udpSendPort);
    consoleLink->open();
}

void MainWindow::showLinkState()
{
    if (consoleLink->isOnline()) {
        // Below the console in precedence: a feed asked for that does not
        // run is said only while the console is there.
        const QString feedsOff = feeds->stoppedHeading();
        if (feedsOff.isEmpty()) {
            linkBanner->hide();
            return;
        }
        linkBanner->setHeading(feedsOff);
        linkBanner->setDetail(feeds->stoppedReason());
        linkBanner->show();
        return;
    }
    const ShownState shown = shownNow();
    linkBanner->setHeading(tr("NO CONSOLE"));
    linkBanner->setDetail(shown.linkReason, consoleLink->host());
    linkBanner->show();
    // The banner's name says why, also when an open fails again.
    screenReaderTexts->tell(shown);
}

void MainWindow::onLinkLost()
{
    onlineStatusChanged();

    mic->linkLost();
    lampsShown->linkLost();
    modules->linkLost();

    resetMeters();
    // The lamps and buttons went dark with the link (onlineStatusChanged);
    // the microphone time is no longer live.
    tellShownState(shownNow());
}

void MainWindow::onlineStatusChanged()
{
    if (consoleLink->isOnline()) {
        windowBackdrop->setArtwork(QString::fromLatin1(onlineArtwork));
    } else {
        windowBackdrop->setArtwork(QString::fromLatin1(offlineArtwork));
        console.dropMicrophone();
    }
    // Both ways every lamp and button is drawn anew: dark and grey at a loss
    // (the telephone lamp keeps its state, a caller may still be waiting),
    // and the console's state again when the link is back.
    const ShownState shown = shownNow();
    lampsShown->show(shown);
    modules->show(shown);
    tellShownState(shown);
    showLinkState();
}
