// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMainWindow>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QSize>
#include <QString>
#include <QTime>

#include <array>
#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

#include "backdrop.h"
#include "busmarks.h"
#include "connectionsettings.h"
#include "consolelink.h"
#include "consolestate.h"
#include "displaysettings.h"
#include "levelreports.h"
#include "meterframes.h"
#include "orvane.h"
#include "orvane_protocol.h"
#include "shownstate.h"
#include "startoptions.h"
#include "windowplace.h"

namespace Feeds {
class Launcher;
}
class ClockFace;
class LampColumn;
class LinkBanner;
class ModuleStrip;
class ScreenReaderTexts;
class TitleBand;
class MicTimer;
class QPainter;
class QTimer;
class ZELBadge;
class ZELPPMMeter;
namespace Ui {
class MainWindow;
}

// Hands a console message from the library's thread to the window.
void myCallback(Callback_st *record, void *context);

class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    // A run with options from the command line: the profile whose settings
    // are read and written, and the choice of screen and kiosk mode.
    explicit MainWindow(const StartOptions &options, QWidget *parent = nullptr);
    ~MainWindow() override;

    ClockFace &clockFace() { return *clock; }

    // Decodes one console message. Runs on the library's thread.
    void Callback(Callback_st *record);

    // The objects the window composes, for whoever watches or drives them.
    ConsoleLink &link() { return *consoleLink; }
    const ConsoleState &consoleState() const { return console; }
    MeterFrames &frames() { return *meterFrames; }
    BusMarks &busMarks() { return *marks; }
    MicTimer &micTimer() { return *mic; }
    // The artwork beneath the widgets, scaled with them to the window.
    Backdrop &backdrop() { return *windowBackdrop; }
    WindowPlace &place() { return windowPlace; }
    const ConnectionSettings &connectionSettings() const { return connection; }
    const DisplaySettings &displaySettings() const { return display; }
    ModuleStrip &moduleStrip() { return *modules; }
    LampColumn &lampColumn() { return *lampsShown; }
    ScreenReaderTexts &screenReader() { return *screenReaderTexts; }
    // The monotonic clock, in nanoseconds, of the level reports' times, the
    // link's watchdog and the meters' frames: the machine's, unless a test
    // sets its own.
    int64_t monotonicNs() const { return meterFrames->now(); }
    void setMonotonicClock(int64_t (*clock)());
    // Shows the window with these choices, as an accepted settings dialog does.
    void applyDisplaySettings(const DisplaySettings &chosen);

public slots:
    void openSettings();
    // The dialog's new connection, stored until the link is opened with it.
    void onSetUdpPorts(short udp_send_port, short udp_recv_port, bool use_defaults,
                       QString remote_host);

signals:
    void doRedrawModules();
    void doRedrawSignals();
    void doHandleMicTimer();
    // The first level report after a loss, or ever: emitted on the
    // library's thread, before the report's levels are stored.
    void doKeepAliveTimer();
    void doConfigSilenceDetection();
    // A frame has painted these rows of the meters (in the window's
    // coordinates) and flushed them to the screen itself, with no paint event.
    void metersDrawn(const QRegion &rows);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void onConfigSilenceDetection();
    void onRedrawModules();
    void onRedrawSignals();
    void onLinkLost();
    void onlineStatusChanged();

private:
    // The console's messages and link (mainwindow.cpp).
    void startCommunication();
    // Shows the link's state in the title band while offline.
    void showLinkState();

    // Settings store (mainwindow_settings.cpp).
    void readSettings();
    void writeSettings();
    void applyDisplay();

    // Meter ballistics (mainwindow_meters.cpp).
    void resetMeters();
    std::array<ZELPPMMeter *, 4> meters() const;

    // What the window shows (mainwindow_shown.cpp): computed from the
    // console's state and the link at each redraw, then drawn by the lamps
    // and the module strip and reported by the names and the feeds.
    ShownState shownNow();
    void tellShownState(const ShownState &shown);

    // The module strip, the lamp column and the screen reader's texts, and
    // what the window hands them (mainwindow_shown.cpp).
    void createPanel();
    void createScreenReaderTexts();

    // Proportional scaling (mainwindow_scaling.cpp): once every widget is
    // at its design place.
    void createBackdrop();
    // In the title band, and under NO CONSOLE in the banner; empty for the
    // product's own name.
    void showPanelName(const QString &name);

    // The web view and MQTT feed (mainwindow_feeds.cpp).
    void publishFeedState(const ShownState &shown);

    Ui::MainWindow *ui = nullptr;

    DisplaySettings display;

    ModuleStrip *modules = nullptr;
    LampColumn *lampsShown = nullptr;
    ScreenReaderTexts *screenReaderTexts = nullptr;
    LinkBanner *linkBanner = nullptr;
    TitleBand *titleBand = nullptr;
    Backdrop *windowBackdrop = nullptr;

    ConnectionSettings connection;

    // What the console last said: written by Callback on the library's
    // thread, read on the GUI thread.
    ConsoleState console;
    ConsoleLink *consoleLink = nullptr;
    // Peak hold, peak readouts and overs.
    BusMarks *marks = nullptr;
    MeterFrames *meterFrames = nullptr;
    MicTimer *mic = nullptr;

    ClockFace *clock = nullptr;

    StartOptions startOptions;
    Feeds::Launcher *feeds = nullptr;
    // Every level report, from Callback straight to the feeds. Outlives the
    // console link, whose thread reports to it.
    Feeds::LevelReports feedLevels;
    WindowPlace windowPlace;
};
