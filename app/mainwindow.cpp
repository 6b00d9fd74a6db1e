// SPDX-License-Identifier: GPL-3.0-or-later
// The window's construction and teardown, the decoding of console messages
// and the supervision of the console link.
#include "mainwindow.h"
#include "lamps.h"
#include "linkbanner.h"
#include "ui_mainwindow.h"

#include "service.h"

#include "clockcheck.h"
#include "mylabel.h"
#include "placewatcher.h"
#include "zelaccessible.h"
#include "zelanalogclock.h"
#include "zeldigitalclock.h"
#include "zelppmmeter.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

const int keepAliveInterval = 1000;
const int voicetrackInterval = 400;
const int micDisplayInterval = 100;
// A rise is drawn by the next regular frame if that comes this soon; later
// than that, Callback asks for a frame at once. A frame paints and flushes
// within a millisecond and its timer fires up to a millisecond late, so a
// rise is on screen within about 11 ms while the frames run. A report on the
// console's pace finds its own slot a few milliseconds ahead; one that waits
// saves a wake-up and a frame out of the slots. A frame already due may have
// read the reports before this one came: a rise never waits for that.
const int64_t riseSlackNs = 9000000;

// The console's state, one message per code, in the order it is asked for.
const uint32_t stateRequests[] = {
    ORVANE_MSG_SOURCE_TYPES,   ORVANE_MSG_MODULE_ON,      ORVANE_MSG_MODULE_ALT,
    ORVANE_MSG_MODULE_COLOURS, ORVANE_MSG_SILENCE_CONFIG, ORVANE_MSG_VOICETRACK,
    ORVANE_MSG_ON_AIR,         ORVANE_MSG_NON_STOP,       ORVANE_MSG_SILENCE_ALARM,
    ORVANE_MSG_MIC_ON,         ORVANE_MSG_CRM_MUTE};

const char *const onlineArtwork = ":/resources/png/background_online.png";
const char *const offlineArtwork = ":/resources/png/background_offline.png";

// Payloads are packed and carry no alignment: every value is copied out.
int32_t int32At(const void *payload, size_t offset)
{
    int32_t value;
    std::memcpy(&value, static_cast<const char *>(payload) + offset, sizeof value);
    return value;
}

double float32At(const void *payload, size_t offset)
{
    float value;
    std::memcpy(&value, static_cast<const char *>(payload) + offset, sizeof value);
    return double(value);
}

template <size_t N>
void storeInt32s(std::array<std::atomic<int32_t>, N> &fields, const void *payload)
{
    for (size_t i = 0; i < N; ++i)
        fields[i] = int32At(payload, sizeof(int32_t) * i);
}

} // namespace

void myCallback(Callback_st *record, void *context)
{
    if (record && context)
        static_cast<MainWindow *>(context)->Callback(record);
}

namespace {

const int64_t keepAliveNs = int64_t(keepAliveInterval) * 1000000;

int msUntil(int64_t ns)
{
    return ns <= 0 ? 0 : int((ns + 999999) / 1000000);
}

MeterBallistics meterModel()
{
    return MeterBallistics(-50.0, 5.0, 0.133, 10000000);
}

} // namespace

MainWindow::MainWindow(QWidget *parent) : MainWindow(StartOptions(), parent) {}

MainWindow::MainWindow(const StartOptions &options, QWidget *parent)
    : QMainWindow(parent),
      ui(new Ui::MainWindow), ballistics{{meterModel(), meterModel(), meterModel(), meterModel()}},
      monotonicNs(&monotonicNow), startOptions(options)
{
    ui->setupUi(this);
    // The form's text only gives the label its translation; the display tick
    // shows it, with a time, once the console reports the microphone on.
    // Without a link there is no tick, and "time" would stay in the clock
    // face for good.
    ui->label_mictime->hide();
    online = false;

    QCoreApplication::setOrganizationName(QLatin1String(StoreNames::organization));
    QCoreApplication::setOrganizationDomain(QStringLiteral("zelmark.example"));
    QCoreApplication::setApplicationName(QLatin1String(StoreNames::application));
    if (!startOptions.profile.isDefault())
        setWindowTitle(tr("%1 - profile %2").arg(windowTitle(), startOptions.profile.name()));

    ui->footerlabel->setText(
        tr("Zelmark Broadcast Systems - version %1.%2.%3.%4").arg(1).arg(0).arg(2).arg(0));

    settingsButton = new myLabel(QString(), this);
    settingsButton->setGeometry(900, 28, 25, 25);
    settingsButton->setStyleSheet(QStringLiteral("image: url(:/resources/png/Settings.png);"));
    settingsButton->setButton(true);
    nonStopButton = new myLabel(QString(), this);
    nonStopButton->setButton(true);
    nonStopButton->setGeometry(820, 310, 121, 41);
    nonStopButton->setStyleSheet(lampSheet(NonStop, false));

    telRing = 0;
    for (auto &flag : moduleVoicetrack)
        flag = 0;
    QLabel *const captions[6] = {ui->label_src_1, ui->label_src_2, ui->label_src_3,
                                 ui->label_src_4, ui->label_src_5, ui->label_src_6};
    for (int i = 0; i < 6; ++i) {
        moduleButtons[i] = new myLabel(QString(), this);
        moduleButtons[i]->setGeometry(53 + 164 * i, 546, 61, 61);
        moduleButtons[i]->setButton(true);
        captions[i]->setGeometry(76 + 164 * i, 581, 31, 20);
        connect(moduleButtons[i], &myLabel::clicked, this, &MainWindow::onModuleClicked);
    }

    // Over the title band, beneath the settings button, which stays usable.
    linkBanner = new LinkBanner(this);
    linkBanner->setObjectName(QStringLiteral("linkBanner"));
    linkBanner->setGeometry(40, 27, 850, 27);
    linkBanner->stackUnder(settingsButton);
    linkBanner->hide();

    initModuleIcons();
    createClockFace();
    createAnnouncer();
    createBusMarks();
    recordDesignRects();

    meterReleaseStep = 0.133;
    backgroundRescale = false;
    meterReleaseInterval = 10;
    resetMeters();

    ZELAnalogClock *clock = ui->AnalogClock;
    // Opaque once the window hands it the artwork beneath it, so the digital
    // time, drawn inside the dial, must lie above it.
    clock->stackUnder(ui->DigitalClock);
    clock->setGeometry(348, 85, 410, 410);
    clock->setHourLines(true);
    clock->setHourLinesColor(QColor(0, 255, 0, 255));
    clock->setMinuteLines(true);
    clock->setMinuteLinesLength(4);
    clock->setMinuteLinesColor(QColor(0, 170, 0, 255));
    clock->setSecondDots(true);
    clock->setSecondDotsCountDown(false);
    clock->setDotSize(4);
    clock->setDotColor(QColor(255, 255, 255, 255));
    clock->setHands(true);
    clock->setHourHandColor(QColor(255, 0, 0, 128));
    clock->setHourHandBorder(24);
    clock->setHourHandLength(12);
    clock->setHourHandWidth(12);
    clock->setMinuteHandColor(QColor(0, 0, 255, 128));
    clock->setMinuteHandBorder(8);
    clock->setMinuteHandLength(28);
    clock->setMinuteHandWidth(8);

    for (ZELPPMMeter *meter : {ui->ProgLeft, ui->ProgRight, ui->CrmLeft, ui->CrmRight})
        meter->setGradientForground(true);

    ZEL::installAccessibleInterfaces();
    ui->ProgLeft->setAccessibleName(tr("Programme left"));
    ui->ProgRight->setAccessibleName(tr("Programme right"));
    ui->CrmLeft->setAccessibleName(tr("Control room left"));
    ui->CrmRight->setAccessibleName(tr("Control room right"));
    ui->AnalogClock->setAccessibleName(tr("Studio clock"));
    ui->DigitalClock->setAccessibleName(tr("Time"));
    settingsButton->setAccessibleName(tr("Settings"));

    const QString heading = QStringLiteral("QLabel\n{\ncolor: rgb(255, 255, 255);\n}");
    for (QLabel *label : {ui->proglabel, ui->crmlabel, ui->timelabel, ui->signalslabel})
        label->setStyleSheet(heading);

    ZELDigitalClock *digital = ui->DigitalClock;
    digital->setTimeDisplayFont(QFont(QStringLiteral("DejaVu Sans"), 40));
    digital->setTimeDisplayFontColor(QColor(255, 255, 255, 255));
    digital->setDateDisplay(true);
    digital->setDateDisplayFont(QFont(QStringLiteral("DejaVu Sans"), 24));
    digital->setDateDisplayFontColor(QColor(255, 255, 255, 255));

    connect(settingsButton, &myLabel::clicked, this, &MainWindow::openSettings);
    connect(nonStopButton, &myLabel::clicked, this, &MainWindow::onNonStopClicked);
    connect(this, &MainWindow::doRedrawModules, this, &MainWindow::onRedrawModules);
    connect(this, &MainWindow::doRedrawSignals, this, &MainWindow::onRedrawSignals);
    connect(this, &MainWindow::doHandleMicTimer, this, &MainWindow::onHandleMicTimer);
    connect(this, &MainWindow::doConfigSilenceDetection, this,
            &MainWindow::onConfigSilenceDetection);

    // The meters' frame clock: single shots aimed at the display's frames,
    // and stopped while every bar rests.
    meterReleaseTimer = new QTimer(this);
    meterReleaseTimer->setSingleShot(true);
    meterReleaseTimer->setTimerType(Qt::PreciseTimer);
    connect(meterReleaseTimer, &QTimer::timeout, this, &MainWindow::meterRelease);
    for (std::atomic<double> &level : shownLevel)
        level = -50.0;
    silenceAlarmTimer = new QTimer(this);
    connect(silenceAlarmTimer, &QTimer::timeout, this, &MainWindow::onSilenceAlarm);
    voicetrackTimer = new QTimer(this);
    voicetrackTimer->setInterval(voicetrackInterval);
    connect(voicetrackTimer, &QTimer::timeout, this, &MainWindow::onVoicetrack);
    micElapsed.invalidate();
    micDisplayTimer = new QTimer(this);
    micDisplayTimer->setSingleShot(true);
    micDisplayTimer->setTimerType(Qt::PreciseTimer);
    connect(micDisplayTimer, &QTimer::timeout, this, &MainWindow::onShowMicTimer);
    micTimerSheet = ui->label_mictime->styleSheet();
    micAlertTimer = new QTimer(this);
    micAlertTimer->setSingleShot(true);
    micAlertTimer->setTimerType(Qt::PreciseTimer);
    connect(micAlertTimer, &QTimer::timeout, this, &MainWindow::onMicAlertTick);
    keepAliveTimer = new QTimer(this);
    keepAliveTimer->setSingleShot(true);
    // The link counts as lost after a full second without level reports; a
    // coarse timer could fire 50 ms early.
    keepAliveTimer->setTimerType(Qt::PreciseTimer);
    connect(keepAliveTimer, &QTimer::timeout, this, &MainWindow::checkKeepAlive);
    connect(this, &MainWindow::doKeepAliveTimer, this, &MainWindow::onKeepAliveTimer);
    reopenTimer = new QTimer(this);
    reopenTimer->setSingleShot(true);
    connect(reopenTimer, &QTimer::timeout, this, &MainWindow::startCommunication);

    artworkFile = QString::fromLatin1(offlineArtwork);
    fillFile = QStringLiteral(":/resources/png/VelmoraBackgroundEmpty.png");
    // paintEvent covers every pixel itself, so the toolkit need not fill the
    // window with the palette first at every repaint beneath a child.
    setAttribute(Qt::WA_OpaquePaintEvent);
    scaledBackground = QPixmap();
    scaledBackgroundFill = QPixmap();

    readSettings();
    applyDisplay();
    clockCheck->start();
    updateAccessibleTexts();
    startFeeds();
    // A place the user gave the window is kept from then on, also when the
    // desktop goes away before the program ends.
    connect(new PlaceWatcher(this), &PlaceWatcher::settled, this, &MainWindow::writeSettings);

    // Last, so that no console message reaches a window still being built.
    startCommunication();
}

MainWindow::~MainWindow()
{
    writeSettings();
    // Before the console link: the feeds' last word is the link going offline.
    delete feedHub;
    feedHub = nullptr;
    // Joins the library's thread: no callback can run once it returns, so
    // neither the console state nor the form is touched after this point.
    orvane_close(consoleHandle);
    consoleHandle = nullptr;
    delete ui;
    ui = nullptr;
}

void MainWindow::Callback(Callback_st *record)
{
    const void *payload = record->payload;
    if (!payload)
        return;

    switch (record->code) {
    case ORVANE_MSG_MODULE_COLOURS:
        for (size_t m = 0; m < moduleColor.size(); ++m) {
            for (size_t c = 0; c < moduleColor[m].size(); ++c)
                moduleColor[m][c] =
                    int32At(payload, ORVANE_MODULE_COLOURS_STRIDE * m + sizeof(int32_t) * c);
        }
        emit doRedrawModules();
        break;
    case ORVANE_MSG_SILENCE_CONFIG: {
        int8_t threshold;
        std::memcpy(&threshold,
                    static_cast<const char *>(payload) + ORVANE_SILENCE_THRESHOLD_OFFSET,
                    sizeof threshold);
        silenceThreshold = threshold;
        silenceChannel = int32At(payload, ORVANE_SILENCE_CHANNEL_OFFSET);
        silenceEnabled = int32At(payload, ORVANE_SILENCE_ENABLED_OFFSET);
        emit doConfigSilenceDetection();
        break;
    }
    case ORVANE_MSG_MODULE_ON:
        storeInt32s(moduleOn, payload);
        emit doRedrawModules();
        break;
    case ORVANE_MSG_MODULE_ALT:
        storeInt32s(moduleAlt, payload);
        emit doRedrawModules();
        break;
    case ORVANE_MSG_SOURCE_TYPES: {
        std::array<bool, ORVANE_SOURCE_COUNT> flags;
        for (size_t i = 0; i < flags.size(); ++i)
            flags[i] = int32At(payload, sizeof(int32_t) * i) != 0;
        // Labels belong to the GUI thread. Bound to the window, the call is
        // dropped if the window is gone before the event loop gets to it.
        QMetaObject::invokeMethod(
            this, [this, flags] { setSourceCaptions(flags); }, Qt::QueuedConnection);
        break;
    }
    case ORVANE_MSG_NON_STOP:
        nonStop = int32At(payload, ORVANE_FLAG_OFFSET);
        emit doRedrawSignals();
        break;
    case ORVANE_MSG_MIC_ON:
        micOn = int32At(payload, ORVANE_FLAG_OFFSET);
        emit doHandleMicTimer();
        emit doRedrawSignals();
        break;
    case ORVANE_MSG_ON_AIR:
        onAir1 = int32At(payload, ORVANE_ON_AIR_1_OFFSET);
        onAir2 = int32At(payload, ORVANE_ON_AIR_2_OFFSET);
        emit doRedrawSignals();
        break;
    case ORVANE_MSG_SILENCE_ALARM:
        silenceAlarm = int32At(payload, ORVANE_FLAG_OFFSET);
        emit doRedrawSignals();
        break;
    case ORVANE_MSG_CRM_MUTE:
        crmMute = int32At(payload, ORVANE_FLAG_OFFSET);
        emit doRedrawSignals();
        break;
    case ORVANE_MSG_VOICETRACK:
        // No redraw of its own: the next module redraw or voice-track tick
        // picks the flags up; the tick rests while no module is flagged.
        storeInt32s(moduleVoicetrack, payload);
        QMetaObject::invokeMethod(this, &MainWindow::onVoicetrackFlags, Qt::QueuedConnection);
        break;
    case ORVANE_MSG_TEL_RING:
        telRing = int32At(payload, ORVANE_FLAG_OFFSET);
        emit doRedrawSignals();
        break;
    case ORVANE_MSG_LEVELS: {
        const double levels[4] = {float32At(payload, ORVANE_LEVEL_PROG_LEFT_OFFSET),
                                  float32At(payload, ORVANE_LEVEL_PROG_RIGHT_OFFSET),
                                  float32At(payload, ORVANE_LEVEL_CRM_LEFT_OFFSET),
                                  float32At(payload, ORVANE_LEVEL_CRM_RIGHT_OFFSET)};
        const int64_t now = monotonicNs();
        // The time first, then the watchdog, then the levels: a watchdog that
        // finds the link lost has reset the targets before these are stored.
        lastReportNs = now;
        // While the link is up the watchdog reads the report's time itself;
        // only the first report after a loss needs the GUI thread, and at
        // most one such event waits in its queue.
        if (!linkUp.load() && !keepAlivePending.exchange(true))
            emit doKeepAliveTimer();

        levelSeq.fetch_add(1, std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_release);
        levelProgLeft.store(levels[0], std::memory_order_relaxed);
        levelProgRight.store(levels[1], std::memory_order_relaxed);
        levelCrmLeft.store(levels[2], std::memory_order_relaxed);
        levelCrmRight.store(levels[3], std::memory_order_relaxed);
        levelReportNs.store(now, std::memory_order_relaxed);
        levelSeq.fetch_add(1, std::memory_order_release);
        // The feeds send what arrives, also while every bar rests.
        feedLevels.report({levels[0], levels[1], levels[2], levels[3]});
        // A new over is shown by the next frame, even if no bar moves for it.
        bool wake = takeReportedLevels(levels);

        // A running frame clock picks the new targets up by itself, unless a
        // bar rises and the next frame is too far off, or a bar begins to
        // fall while the frames wait for another bar's next row; a resting
        // one is started by any change.
        const bool running = framesRunning.load();
        const bool sparse = framesSparse.load();
        const int64_t wait = nextFrameNs.load() - now;
        for (size_t i = 0; i < 4; ++i) {
            const double target = ballistics[i].shownTarget(levels[i]);
            const double shown = shownLevel[i].load();
            if (running ? (target > shown && (wait > riseSlackNs || wait <= 0)) ||
                              (target < shown && sparse)
                        : target != shown)
                wake = true;
        }
        if (wake && !frameWakePending.exchange(true))
            QMetaObject::invokeMethod(this, "frameNow", Qt::QueuedConnection);
        break;
    }
    default:
        break;
    }
}

void MainWindow::setSourceCaptions(const std::array<bool, ORVANE_SOURCE_COUNT> &flags)
{
    static const char *const sources[6] = {"MIC", "MIC", "USB", "USB", "USB", "VOIP"};
    QLabel *const captions[6] = {ui->label_src_1, ui->label_src_2, ui->label_src_3,
                                 ui->label_src_4, ui->label_src_5, ui->label_src_6};
    for (size_t i = 0; i < flags.size(); ++i)
        captions[i]->setText(flags[i] ? QLatin1String(sources[i]) : QLatin1String("LINE"));
    updateAccessibleTexts();
    publishFeedState();
}

void MainWindow::startCommunication()
{
    reopenTimer->stop();
    const QByteArray host = remoteHost.toUtf8();
    consoleHandle = orvane_open(host.constData(), udpRecvPort, udpSendPort);
    if (!consoleHandle) {
        const int error = errno;
        switch (error) {
        case EADDRINUSE:
            openFailure =
                tr("Receive port %1 is in use, perhaps by another Talvix Meters").arg(udpRecvPort);
            break;
        case EACCES:
            openFailure = tr("Receive port %1 is reserved for the system").arg(udpRecvPort);
            break;
        case ENOENT:
            openFailure = tr("Host \"%1\" not found").arg(remoteHost);
            break;
        case EAGAIN:
            openFailure = tr("Host \"%1\" could not be looked up").arg(remoteHost);
            break;
        default:
            openFailure = tr("The link cannot be opened: %1")
                              .arg(QString::fromLocal8Bit(std::strerror(error)));
            break;
        }
        if (openFailure != reportedFailure) {
            const QByteArray line =
                tr("No console link: %1. Trying again.").arg(openFailure).toLocal8Bit();
            std::fprintf(stderr, "%s\n", line.constData());
            reportedFailure = openFailure;
        }
        reopenTimer->start(reopenDelay);
        reopenDelay = std::min(2 * reopenDelay, longestReopenDelay);
        showLinkState();
        return;
    }
    if (!reportedFailure.isEmpty()) {
        std::fprintf(stderr, "%s\n", tr("The console link is open.").toLocal8Bit().constData());
        reportedFailure.clear();
    }
    openFailure.clear();
    reopenDelay = firstReopenDelay;
    orvane_logging(consoleHandle, 1);
    orvane_register_callback(consoleHandle, myCallback, this);
    keepAliveTimer->start(keepAliveInterval);
    orvaneSetup();
    showLinkState();
}

void MainWindow::showLinkState()
{
    if (online) {
        linkBanner->hide();
        return;
    }
    linkBanner->setHeading(tr("NO CONSOLE"));
    if (!openFailure.isEmpty())
        linkBanner->setDetail(openFailure);
    else if (keepAliveTimer->isActive())
        linkBanner->setDetail(tr("Waiting for the console at %1").arg(remoteHost));
    else
        linkBanner->setDetail(tr("No levels from the console at %1 since %2")
                                  .arg(remoteHost, lostAt.toString(QStringLiteral("hh:mm:ss"))));
    linkBanner->show();
}

void MainWindow::orvaneSetup()
{
    micDisplayLive = true;
    micDisplayTimer->start(micDisplayInterval);
    micElapsed.start();
    for (uint32_t code : stateRequests)
        orvane_request(consoleHandle, code);
}

void MainWindow::onKeepAliveTimer()
{
    // Cleared first: a report arriving from here on queues a restart again.
    keepAlivePending = false;
    // A stopped watchdog means the link was lost (or never up): whatever the
    // console changed meanwhile has to be asked for again.
    if (!keepAliveTimer->isActive())
        orvaneSetup();
    linkUp = true;
    armKeepAlive(monotonicNs());
    if (!online) {
        online = true;
        voicetrackTimer->start();
        onlineStatusChanged();
    }
}

// The link is lost exactly one interval after the last level report.
void MainWindow::armKeepAlive(int64_t now)
{
    keepAliveArmedFor = lastReportNs.load();
    keepAliveTimer->start(msUntil(keepAliveArmedFor + keepAliveNs - now));
}

// The meters' frames run on this thread anyway: while they do, they move the
// watchdog's expiry on to the newest report every half interval, so that it
// wakes the program only when the reports stop or the frames rest.
void MainWindow::keepWatchdogAhead(int64_t now)
{
    if (linkUp && lastReportNs.load() - keepAliveArmedFor >= keepAliveNs / 2)
        armKeepAlive(now);
}

void MainWindow::checkKeepAlive()
{
    if (linkUp) {
        int64_t now = monotonicNs();
        if (lastReportNs.load() + keepAliveNs > now) {
            armKeepAlive(now);
            return;
        }
        linkUp = false;
        // A report that came in just now saw the link up and queued nothing;
        // once Callback sees it down, the next report will.
        now = monotonicNs();
        if (lastReportNs.load() + keepAliveNs > now) {
            linkUp = true;
            armKeepAlive(now);
            return;
        }
    }
    onKeepAliveTimeout();
}

void MainWindow::onKeepAliveTimeout()
{
    lostAt = QTime::currentTime();
    linkUp = false;
    online = false;
    onlineStatusChanged();

    micDisplayLive = false;
    keepAliveTimer->stop();
    micDisplayTimer->stop();
    silenceAlarmTimer->stop();
    voicetrackTimer->stop();

    initModuleIcons();
    resetMeters();
    ui->label_mictime->hide();

    // The telephone lamp is left as it is: a caller may still be waiting.
    ui->label_onair1->setStyleSheet(lampSheet(OnAir1, false));
    ui->label_onair2->setStyleSheet(lampSheet(OnAir2, false));
    nonStopButton->setStyleSheet(lampSheet(NonStop, false));
    ui->label_silence->setStyleSheet(lampSheet(Silence, false));
    ui->label_micon->setStyleSheet(lampSheet(MicOn, false));
    ui->label_crmmute->setStyleSheet(lampSheet(CrmMute, false));
    updateAccessibleTexts();
    publishFeedState();
}

void MainWindow::onlineStatusChanged()
{
    if (online) {
        artworkFile = QString::fromLatin1(onlineArtwork);
    } else {
        artworkFile = QString::fromLatin1(offlineArtwork);
        micOn = 0;
    }
    backgroundRescale = true;
    updateAccessibleTexts();
    publishFeedState();
    showLinkState();
}
