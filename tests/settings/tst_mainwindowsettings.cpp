// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QUdpSocket>

#include <csignal>
#include <functional>

#include "csettingsdialog.h"
#include "fakehostlookup.h"
#include "mainwindow.h"
#include "mainwindowprobe.h"
#include "orvanefake.h"
#include "zelanalogclock.h"

using OrvaneFake::callsOf;
using OrvaneFake::Function;

namespace {
// Runs the real main window against a fake Orvane library and a fake host look-up, and checks how
// settings travel from the store through the window to the link and back. Before a test runs, the
// store is emptied and the fake reset, so a test writes its keys first and then builds a window,
// which reads them and opens the link in its constructor. Tests that use the settings dialog plant
// a timer before openSettings() blocks. The window writes its store when it is destroyed, so
// checks often follow the end of an inner scope. The last two tests start the built program as a
// child process instead.
const QStringList AllKeys{"current_screen",
                          "geometry",
                          "udp_send",
                          "udp_recv",
                          "use_default_ports",
                          "remote_host",
                          "end_time_mode",
                          "end_time",
                          "end_minute",
                          "peak_hold",
                          "peak_hold_seconds",
                          "peak_readout",
                          "peak_readout_reset_seconds",
                          "over_mark",
                          "over_threshold",
                          "mic_warning_seconds",
                          "mic_flash_seconds",
                          "clock_max_error_ms",
                          "meter_frames_per_second"};

// Waits, inside the modal dialog's own event loop, for the dialog to show and
// then plays the user's part on it.
void whenDialogShows(MainWindow &window, std::function<void(CSettingsDialog *)> action)
{
    // Call this before openSettings(), which does not return until the dialog is closed; planted
    // afterwards, the timer would come too late. The window owns the timer, so it goes with the
    // window if no dialog ever shows.
    auto *poll = new QTimer(&window);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, &window, action] {
        auto *dialog = window.findChild<CSettingsDialog *>();
        if (!dialog || !dialog->isVisible())
            return;
        // Stopped before the action runs, so that the user's part is played once even if the
        // action lets events through. The timer is still emitting timeout here, hence
        // deleteLater() and not delete.
        poll->stop();
        poll->deleteLater();
        action(dialog);
    });
    poll->start(10);

    // A dialog that never closes would hang the test in exec(): close it, so
    // that the test fails on what it checks next.
    QTimer::singleShot(10000, &window, [&window] {
        // This shot is not cancelled when the action succeeds: ten seconds after the call it
        // rejects whatever dialogs the window then has, normally none. With the window as context
        // it is dropped if the window goes first.
        for (CSettingsDialog *dialog : window.findChildren<CSettingsDialog *>())
            dialog->reject();
    });
}

// Clicks the real button, so the dialog's own handling of OK or Cancel runs, and runs before this
// returns. A disabled button ignores click(), and a missing button box or button would be a null
// pointer here.
void clickButton(CSettingsDialog *dialog, QDialogButtonBox::StandardButton which)
{
    dialog->findChild<QDialogButtonBox *>("buttonBox")->button(which)->click();
}

// Gives null when the dialog has no line edit of that object name, so the names used in the tests
// must match those in the dialog.
QLineEdit *edit(CSettingsDialog *dialog, const char *name)
{
    return dialog->findChild<QLineEdit *>(name);
}

// A level report, which keeps the link alive.
std::vector<uint8_t> levels(float db)
{
    // One value fills the four level fields: the tests look at whether a report arrives, not at
    // what it says.
    return OrvaneFake::Payload().f32(db).f32(db).zeros(8).f32(db).f32(db).bytes();
}

// Brings the window online and opens the dialog; `action` then plays the
// user's part and answers the look-up with 127.0.0.1.
void acceptSettings(MainWindow &window, FakeHostLookup &lookup,
                    std::function<void(CSettingsDialog *)> action = {})
{
    // The look-up is held by reference and must outlive openSettings(); the action is copied
    // because the timer runs it after whenDialogShows() has returned.
    whenDialogShows(window, [&lookup, action](CSettingsDialog *dialog) {
        if (action)
            action(dialog);
        // OK has to come first, since it is what starts the look-up that answer() then completes.
        // The answer goes to request 0, so a test that accepts twice uses a fresh FakeHostLookup
        // for each acceptance.
        clickButton(dialog, QDialogButtonBox::Ok);
        lookup.answer(0, {"127.0.0.1"});
    });
    window.openSettings();
}

// Binding to port 0 lets the system choose a free port. The socket closes on return, which
// releases the port for the program about to be started. A result of 0 means that the bind failed.
quint16 freeUdpPort()
{
    QUdpSocket socket;
    if (!socket.bind(QHostAddress(QHostAddress::LocalHost), 0))
        return 0;
    return socket.localPort();
}

// The signals a process catches or ignores, from /proc/<pid>/status.
quint64 signalMask(qint64 pid, const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // The value is a hexadecimal mask after the colon: for "SigCgt:" followed by a tab and
        // 0000000000004000, mid(7) drops the name and colon, trimmed() the tab, and the result is
        // 0x4000. Without such a line, or when the process is gone, the mask is 0, which a polling
        // caller reads as not yet.
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().toULongLong(nullptr, 16);
    }
    return 0;
}

// Signal numbers start at 1 and mask bits at 0: SIGHUP (1) gives 0x1, SIGINT (2) gives 0x2 and
// SIGTERM (15) gives 0x4000. The cast comes before the shift so that numbers above 32 fit as well.
quint64 bitOf(int signalNumber)
{
    return quint64(1) << (signalNumber - 1);
}
} // namespace

// Qt Test calls the private slots by name: initTestCase() once, init() before each test and again
// before each of its data rows, and a slot ending in _data to supply the rows of the test it is
// named after.
class tst_MainWindowSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void emptyStoreGivesDefaults();
    void placementOnStoredScreen_data();
    void placementOnStoredScreen();
    void geometryRoundTrip();
    void storedPorts_data();
    void storedPorts();
    void acceptingUnchangedReopensLink();
    void acceptedChangesAreStoredAtOnce();
    void settledPlaceIsStored();
    void panelNameStored();
    void profileHasItsOwnStore();
    void screenOption_data();
    void screenOption();
    void kioskFillsItsScreen_data();
    void kioskFillsItsScreen();
    void cancellingChangesNothing();
    void displayTabAppliesAndIsStored();
    void cancellingDuringLookupChangesNothing();
    void unchangedSettingsStayOnline();
    void failedReopenGoesOffline();
    void quitSignalWritesSettings_data();
    void quitSignalWritesSettings();
    void hangupStaysIgnoredUnderNohup();
};

void tst_MainWindowSettings::initTestCase()
{
    // The names the window sets, so that the test's QSettings is its store.
    QCoreApplication::setOrganizationName("Zelmark");
    QCoreApplication::setApplicationName("Talvix Meters");
    const QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    // init() clears the store, so running on a user's real configuration would wipe it. When a
    // check fails here, Qt Test runs none of the test functions. The second check confirms that
    // QSettings really resolves to a file below that directory.
    QVERIFY2(!configHome.isEmpty(),
             "run through ctest: it gives each test its own XDG_CONFIG_HOME");
    QVERIFY2(QSettings().fileName().startsWith(configHome), qPrintable(QSettings().fileName()));
}

void tst_MainWindowSettings::init()
{
    QSettings settings;
    settings.clear();
    // Writes the emptied store to disk now rather than at some later flush, so that a row starts
    // without keys left by the one before.
    settings.sync();
    OrvaneFake::reset();
}

void tst_MainWindowSettings::emptyStoreGivesDefaults()
{
    // Building the window is enough: it is neither shown nor given an event loop, yet its settings
    // are read and its link is opened by the time the constructor returns.
    MainWindow window;
    QCOMPARE(window.connectionSettings().remoteHost, QStringLiteral("127.0.0.1"));
    QCOMPARE(window.connectionSettings().udpSendPort, quint16(18153));
    QCOMPARE(window.connectionSettings().udpRecvPort, quint16(18150));
    QCOMPARE(window.connectionSettings().useDefaultPorts, true);

    const auto opens = callsOf(Function::Open);
    QCOMPARE(opens.size(), size_t(1));
    QCOMPARE(QString::fromStdString(opens.front().host), QStringLiteral("127.0.0.1"));
    QCOMPARE(opens.front().sendPort, quint16(18153));
    QCOMPARE(opens.front().recvPort, quint16(18150));

    QCOMPARE(window.pos(), QGuiApplication::screens().at(0)->geometry().topLeft());
    QCOMPARE(window.size(), QSize(986, 650));
    // Reading the store is the only thing that touches the store at start-up.
    QVERIFY(QSettings().allKeys().isEmpty());
}

void tst_MainWindowSettings::placementOnStoredScreen_data()
{
    QTest::addColumn<QVariant>("storedScreen");

    QTest::newRow("no screen stored") << QVariant();
    QTest::newRow("screen 0") << QVariant(0);
    // With one screen, 3 lies above the valid range and -1 below it. Both must end on screen 0,
    // just as a missing key does.
    QTest::newRow("screen no longer there") << QVariant(3);
    QTest::newRow("negative screen") << QVariant(-1);
    QTest::newRow("not a number") << QVariant("left");
}

void tst_MainWindowSettings::placementOnStoredScreen()
{
    QFETCH(QVariant, storedScreen);

    MainWindow window;
    {
        QSettings settings;
        if (storedScreen.isValid())
            settings.setValue("current_screen", storedScreen);
    }
    // The window has already placed itself while the store was empty. Moving it away first means
    // the corner position below can come from nothing but restore(), which now sees the stored
    // screen. No geometry is stored, so none can override the screen.
    window.move(300, 200);
    window.place().restore(QSettings());

    QCOMPARE(window.pos(), QGuiApplication::screens().at(0)->geometry().topLeft());
    QCOMPARE(window.size(), QSize(986, 650));
}

void tst_MainWindowSettings::geometryRoundTrip()
{
    QRect left;
    {
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.setGeometry(40, 30, 1100, 720);
        QTRY_COMPARE(window.geometry(), QRect(40, 30, 1100, 720));
        // Taken before the scope ends, because the window is gone when the comparison is made. Its
        // destruction leaves the geometry and the screen in the store for the second window.
        left = window.geometry();
    }
    QVERIFY(!QSettings().value("geometry").toByteArray().isEmpty());
    QCOMPARE(QSettings().value("current_screen").toInt(), 0);

    MainWindow window;
    // The stored geometry wins over the move to the screen's corner.
    QCOMPARE(window.geometry(), left);
}

void tst_MainWindowSettings::storedPorts_data()
{
    QTest::addColumn<QVariant>("storedSend");
    QTest::addColumn<bool>("useDefaults");
    QTest::addColumn<int>("expectedSend");

    QTest::newRow("above 32767") << QVariant(40000) << false << 40000;
    QTest::newRow("largest") << QVariant(65535) << false << 65535;
    // Ports keep their low 16 bits: 70000 - 65536 = 4464, and in the next row -25536 + 65536 =
    // 40000. Text that is no number becomes 0.
    QTest::newRow("wider than 16 bits") << QVariant(70000) << false << 4464;
    QTest::newRow("negative, the same 16 bits") << QVariant(-25536) << false << 40000;
    QTest::newRow("text") << QVariant("console") << false << 0;
    // The box only fills in the dialog's fields; the stored ports are used.
    QTest::newRow("use defaults with own port") << QVariant(2000) << true << 2000;
}

void tst_MainWindowSettings::storedPorts()
{
    QFETCH(QVariant, storedSend);
    QFETCH(bool, useDefaults);
    QFETCH(int, expectedSend);

    {
        QSettings settings;
        settings.setValue("udp_send", storedSend);
        settings.setValue("udp_recv", 50000);
        settings.setValue("use_default_ports", useDefaults);
        settings.setValue("remote_host", "10.0.0.5");
    }
    {
        MainWindow window;
        QCOMPARE(window.connectionSettings().udpSendPort, quint16(expectedSend));
        QCOMPARE(window.connectionSettings().useDefaultPorts, useDefaults);

        const auto opens = callsOf(Function::Open);
        QCOMPARE(opens.size(), size_t(1));
        QCOMPARE(opens.front().sendPort, quint16(expectedSend));
        QCOMPARE(opens.front().recvPort, quint16(50000));
        QCOMPARE(QString::fromStdString(opens.front().host), QStringLiteral("10.0.0.5"));
    }

    QSettings settings;
    // The window has written its settings back on destruction, in the form it used them: a stored
    // 70000 is now 4464, and "console" is now 0. A port above 32767 must come back positive, so
    // 40000 stays 40000.
    QCOMPARE(settings.value("udp_send").toInt(), expectedSend);
    QCOMPARE(settings.value("udp_recv").toInt(), 50000);
    QCOMPARE(settings.value("use_default_ports").toBool(), useDefaults);
    QCOMPARE(settings.value("remote_host").toString(), QStringLiteral("10.0.0.5"));
}

void tst_MainWindowSettings::acceptingUnchangedReopensLink()
{
    MainWindow window;
    orvane_link *first = window.link().handle();
    QVERIFY(first);
    // Forgets the Open made by the constructor, so that the calls examined below belong to the
    // reopen alone.
    OrvaneFake::clearCalls();

    FakeHostLookup lookup;
    // Stays false if the dialog never showed or the look-up had nothing to answer. It is checked
    // outside the lambda, where a failing QVERIFY ends the test itself.
    bool answered = false;
    whenDialogShows(window, [&](CSettingsDialog *dialog) {
        clickButton(dialog, QDialogButtonBox::Ok);
        answered = lookup.answer(0, {"127.0.0.1"});
    });
    window.openSettings();
    QVERIFY(answered);
    QCOMPARE(lookup.names(), QStringList{"127.0.0.1"});

    const std::vector<OrvaneFake::Call> calls = OrvaneFake::calls();
    std::vector<Function> link;
    for (const OrvaneFake::Call &call : calls) {
        // Version queries and state requests are left out, so the comparison pins the order of the
        // remaining calls. The old link must be closed before the new one opens, since unchanged
        // settings use the same receive port for both.
        if (call.function != Function::LibraryVersion && call.function != Function::Request)
            link.push_back(call.function);
    }
    const std::vector<Function> expected{Function::Close, Function::Open, Function::Logging,
                                         Function::RegisterCallback};
    QVERIFY(link == expected);
    QCOMPARE(callsOf(Function::Close).front().link, first);
    QVERIFY(!OrvaneFake::isOpen(first));

    const OrvaneFake::Call open = callsOf(Function::Open).front();
    QCOMPARE(QString::fromStdString(open.host), QStringLiteral("127.0.0.1"));
    QCOMPARE(open.sendPort, quint16(18153));
    QCOMPARE(open.recvPort, quint16(18150));
    QVERIFY(open.link);
    QCOMPARE(window.link().handle(), open.link);
    // The console's whole state is asked for again, on the new link.
    QVERIFY(!callsOf(Function::Request).empty());
    for (const OrvaneFake::Call &request : callsOf(Function::Request))
        QCOMPARE(request.link, open.link);

    // The dialog must be gone, not just hidden. whenDialogShows() takes the first dialog it finds,
    // so a hidden leftover could keep it from ever acting on the next one.
    QVERIFY(window.findChildren<CSettingsDialog *>().isEmpty());
}

void tst_MainWindowSettings::acceptedChangesAreStoredAtOnce()
{
    const QString host = QStringLiteral("10.20.30.40");
    {
        MainWindow window;
        FakeHostLookup lookup;
        whenDialogShows(window, [&](CSettingsDialog *dialog) {
            // Unchecked before the ports are typed, so that whatever the box does to the port
            // fields is over when the test's own values go in.
            dialog->findChild<QCheckBox *>("checkBox_use_defaults")->setChecked(false);
            edit(dialog, "UdpHostEdit")->setText("console.studio");
            edit(dialog, "UdpSendPortEdit")->setText("40000");
            edit(dialog, "UdpRecvPortEdit")->setText("2000");
            clickButton(dialog, QDialogButtonBox::Ok);
            lookup.answer(0, {host});
        });
        window.openSettings();

        // The name is resolved: the window keeps the address.
        QCOMPARE(lookup.names(), QStringList{"console.studio"});
        QCOMPARE(window.connectionSettings().remoteHost, host);
        QCOMPARE(window.connectionSettings().udpSendPort, quint16(40000));
        QCOMPARE(window.connectionSettings().udpRecvPort, quint16(2000));
        QCOMPARE(window.connectionSettings().useDefaultPorts, false);

        // The constructor's Open is still in the record, because the calls were not cleared here;
        // the last one is the reopen with the accepted values.
        const OrvaneFake::Call open = callsOf(Function::Open).back();
        QCOMPARE(QString::fromStdString(open.host), host);
        QCOMPARE(open.sendPort, quint16(40000));
        QCOMPARE(open.recvPort, quint16(2000));

        // Before the window goes: a lost desktop ends the process without
        // running any destructor.
        QSettings settings;
        // Acceptance writes the whole set, window placement included, and not just the fields that
        // were changed. The exact count also fails on an additional key: panel_name, for one, must
        // stay absent while no name is given.
        QCOMPARE(settings.allKeys().size(), AllKeys.size());
        QCOMPARE(settings.value("udp_send").toInt(), 40000);
        QCOMPARE(settings.value("udp_recv").toInt(), 2000);
        QCOMPARE(settings.value("use_default_ports").toBool(), false);
        QCOMPARE(settings.value("remote_host").toString(), host);
    }
    // And still at exit, with the same values.
    QCOMPARE(QSettings().value("udp_send").toInt(), 40000);
}

// Named in the dialog, the panel keeps its name in its store, and the next
// dialog is titled with it; emptied, the key goes.
void tst_MainWindowSettings::panelNameStored()
{
    MainWindow window;
    {
        FakeHostLookup lookup;
        acceptSettings(window, lookup, [](CSettingsDialog *dialog) {
            // The name is tidied before it is stored: the outer spaces go and the double space
            // inside becomes one, which gives "Studio 2".
            edit(dialog, "lineEdit_panelName")->setText(" Studio  2 ");
        });
    }
    QCOMPARE(QSettings().value("panel_name").toString(), QStringLiteral("Studio 2"));

    QString title;
    {
        FakeHostLookup lookup;
        acceptSettings(window, lookup, [&title](CSettingsDialog *dialog) {
            // Read while the second dialog is open and before its field is cleared, so the title
            // shows the name stored by the first acceptance.
            title = dialog->windowTitle();
            edit(dialog, "lineEdit_panelName")->clear();
        });
    }
    QCOMPARE(title, QStringLiteral("Settings — Studio 2"));
    QVERIFY(!QSettings().contains("panel_name"));
}

void tst_MainWindowSettings::settledPlaceIsStored()
{
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The place the window opened at is none the user gave it.
    QTest::qWait(1500);
    QVERIFY(QSettings().allKeys().isEmpty());

    // What the window stores, the test cannot confuse with a value it sets
    // itself after the move.
    window.onSetUdpPorts(short(18153), short(18150), true, "10.1.1.1");
    window.setGeometry(40, 30, 1000, 660);
    // Two moves in quick succession: the second place is the one that must end up in the store.
    window.setGeometry(50, 40, 1010, 670);
    QTRY_COMPARE(QSettings().value("remote_host").toString(), QStringLiteral("10.1.1.1"));

    // The first window is still alive, so this geometry comes from the save made after the move
    // and not from one made on destruction.
    MainWindow reopened;
    QCOMPARE(reopened.geometry(), QRect(50, 40, 1010, 670));
}

void tst_MainWindowSettings::profileHasItsOwnStore()
{
    // This store is a separate file that init() does not clear. It is emptied here as well as at
    // the end, because a failed check leaves the test before the last line.
    QSettings("Zelmark", "Talvix Meters-studio2").clear();
    {
        QSettings own("Zelmark", "Talvix Meters-studio2");
        own.setValue("udp_send", 2001);
        own.setValue("remote_host", "10.0.0.2");
    }
    // A different port in the default store, so that reading the wrong store shows up as 1001
    // instead of 2001.
    QSettings().setValue("udp_send", 1001);

    StartOptions options;
    options.profile = Profile("studio2");
    {
        MainWindow window(options);
        QCOMPARE(window.windowTitle(), QStringLiteral("Talvix Meters - profile studio2"));
        QCOMPARE(window.connectionSettings().udpSendPort, quint16(2001));
        QCOMPARE(window.connectionSettings().remoteHost, QStringLiteral("10.0.0.2"));
        // Set in neither store, so the built-in default applies.
        QCOMPARE(window.connectionSettings().udpRecvPort, quint16(18150));
    }
    QSettings own("Zelmark", "Talvix Meters-studio2");
    QCOMPARE(own.allKeys().size(), AllKeys.size());
    QCOMPARE(own.value("udp_send").toInt(), 2001);
    // The default profile's store is left as it was.
    QCOMPARE(QSettings().allKeys(), QStringList{"udp_send"});
    QCOMPARE(QSettings().value("udp_send").toInt(), 1001);
    // This must come after the checks on the default store: the temporary window uses that store
    // and writes its full set of keys there when it is destroyed.
    QCOMPARE(MainWindow().windowTitle(), QStringLiteral("Talvix Meters"));
    QSettings("Zelmark", "Talvix Meters-studio2").clear();
}

void tst_MainWindowSettings::screenOption_data()
{
    QTest::addColumn<int>("screen");

    // The offscreen platform has one screen; a screen that is not there
    // falls back to the first, as a stored one does.
    QTest::newRow("first screen") << 0;
    QTest::newRow("screen not there") << 4;
}

void tst_MainWindowSettings::screenOption()
{
    QFETCH(int, screen);
    {
        QSettings settings;
        settings.setValue("current_screen", 0);
        QWidget stored;
        // A plain widget that is never shown supplies a valid saveGeometry() value, which differs
        // from the default in both place and size.
        stored.setGeometry(100, 80, 1050, 700);
        settings.setValue("geometry", stored.saveGeometry());
    }

    StartOptions options;
    options.screen = screen;
    // Announced before the window is built, since the warning comes during construction. Qt Test
    // fails the test if the message does not arrive, so this also checks that the fallback is
    // reported. The 4 in the text is the one from the data row.
    if (screen > 0)
        QTest::ignoreMessage(QtWarningMsg, "There is no screen 4; the window opens on screen 0.");
    MainWindow window(options);
    // The screen asked for wins over the stored place.
    QCOMPARE(window.geometry(),
             QRect(QGuiApplication::screens().at(0)->geometry().topLeft(), QSize(986, 650)));
    QVERIFY(!window.isFullScreen());
}

void tst_MainWindowSettings::kioskFillsItsScreen_data()
{
    QTest::addColumn<QVariant>("storedFullscreen");
    QTest::addColumn<int>("option"); // -1 none, 0 --windowed, 1 --fullscreen
    QTest::addColumn<bool>("kiosk");

    QTest::newRow("option") << QVariant() << 1 << true;
    QTest::newRow("stored") << QVariant(true) << -1 << true;
    QTest::newRow("stored, --windowed wins") << QVariant(true) << 0 << false;
    QTest::newRow("stored off, --fullscreen wins") << QVariant(false) << 1 << true;
    QTest::newRow("neither") << QVariant() << -1 << false;
}

void tst_MainWindowSettings::kioskFillsItsScreen()
{
    QFETCH(QVariant, storedFullscreen);
    QFETCH(int, option);
    QFETCH(bool, kiosk);

    QWidget stored;
    stored.setGeometry(100, 80, 1050, 700);
    // Kept as bytes, so that the kiosk rows can check below that the stored place was not
    // rewritten.
    const QByteArray windowedPlace = stored.saveGeometry();
    {
        QSettings settings;
        settings.setValue("geometry", windowedPlace);
        if (storedFullscreen.isValid())
            settings.setValue("fullscreen", storedFullscreen);
    }
    StartOptions options;
    // With -1 the option is left as StartOptions made it, and the stored value decides. 0 and 1
    // assign false and true, and either one overrides the store.
    if (option >= 0)
        options.fullscreen = option == 1;
    {
        MainWindow window(options);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect screen = QGuiApplication::screens().at(0)->geometry();
        if (kiosk) {
            // 800 x 600 here: the kiosk window also goes below the design size.
            QVERIFY(window.isFullScreen());
            QVERIFY(window.windowFlags() & Qt::FramelessWindowHint);
            QTRY_COMPARE(window.geometry(), screen);
            // This platform sizes a window below its minimum; X11 does not.
            QVERIFY(window.minimumSize().boundedTo(screen.size()) == window.minimumSize());
        } else {
            QVERIFY(!window.isFullScreen());
            QCOMPARE(window.minimumSize(), QSize(986, 650));
            QCOMPARE(window.geometry(), QRect(100, 80, 1050, 700));
        }
    }
    QSettings settings;
    // Whichever way it ran, the windowed place is kept for the next windowed
    // start, and the kiosk choice is never written by the program.
    QCOMPARE(settings.value("geometry").toByteArray().isEmpty(), false);
    // A kiosk run must leave the stored bytes untouched, or the next windowed start would open at
    // the size of the screen. A windowed run saves its own geometry, so there the check above asks
    // just for a value.
    if (kiosk)
        QCOMPARE(settings.value("geometry").toByteArray(), windowedPlace);
    // In rows that store nothing both sides are invalid variants, so a key written by the window
    // would fail here.
    QCOMPARE(settings.value("fullscreen"), storedFullscreen);
}

void tst_MainWindowSettings::displayTabAppliesAndIsStored()
{
    {
        MainWindow window;
        auto *clock = window.findChild<ZELAnalogClock *>("AnalogClock");
        QWidget *over = window.findChild<QWidget *>("overProgramme");
        QVERIFY(!clock->getEndTime());
        // isHidden() and not isVisible(): the window is never shown in this test, so isVisible()
        // would be false for its children whether the mark is on or off.
        QVERIFY(over->isHidden());

        FakeHostLookup lookup;
        bool answered = false;
        whenDialogShows(window, [&](CSettingsDialog *dialog) {
            auto *tabs = dialog->findChild<QTabWidget *>("tabWidget");
            QWidget *page = dialog->findChild<QWidget *>("tabDisplay");
            // A failure in here returns from the lambda, not from the test. The dialog then stays
            // open until the ten-second shot in whenDialogShows() rejects it, and `answered` is
            // still false.
            QCOMPARE(tabs->tabText(tabs->indexOf(page)), QStringLiteral("Display"));
            tabs->setCurrentWidget(page);
            dialog->findChild<QComboBox *>("comboEndTime")->setCurrentIndex(2);
            dialog->findChild<QSpinBox *>("spinEndMinute")->setValue(30);
            dialog->findChild<QCheckBox *>("checkOverMark")->setChecked(true);
            dialog->findChild<QDoubleSpinBox *>("spinOverThreshold")->setValue(-3.0);
            dialog->findChild<QSpinBox *>("spinMeterFrames")->setValue(25);
            clickButton(dialog, QDialogButtonBox::Ok);
            answered = lookup.answer(0, {"127.0.0.1"});
        });
        window.openSettings();
        QVERIFY(answered);

        QVERIFY(clock->getEndTime());
        // Entry 2 is the hourly mode. The clock then gets 24, which lies outside the hours 0 to
        // 23, together with the minute set in the dialog.
        QCOMPARE(clock->getEndTimeHour(), 24);
        QCOMPARE(clock->getEndTimeMinute(), 30);
        QVERIFY(!over->isHidden());
        QCOMPARE(window.displaySettings().meterFramesPerSecond, 25);
        // Stored with the dialog's other settings, on acceptance.
        QCOMPARE(QSettings().value("end_time_mode").toString(), QStringLiteral("hourly"));
    }
    QSettings settings;
    QCOMPARE(settings.value("end_time_mode").toString(), QStringLiteral("hourly"));
    QCOMPARE(settings.value("end_minute").toInt(), 30);
    QCOMPARE(settings.value("over_mark").toBool(), true);
    QCOMPARE(settings.value("over_threshold").toDouble(), -3.0);
    // Left alone in the dialog, but written with its default like the other keys.
    QCOMPARE(settings.value("peak_hold").toBool(), false);
    QCOMPARE(settings.value("meter_frames_per_second").toInt(), 25);

    // Read back at the next start.
    MainWindow again;
    QCOMPARE(again.findChild<ZELAnalogClock *>("AnalogClock")->getEndTimeMinute(), 30);
}

void tst_MainWindowSettings::cancellingChangesNothing()
{
    MainWindow window;
    orvane_link *first = window.link().handle();
    OrvaneFake::clearCalls();

    whenDialogShows(window, [](CSettingsDialog *dialog) {
        dialog->findChild<QCheckBox *>("checkBox_use_defaults")->setChecked(false);
        edit(dialog, "UdpHostEdit")->setText("10.9.9.9");
        edit(dialog, "UdpSendPortEdit")->setText("3000");
        clickButton(dialog, QDialogButtonBox::Cancel);
    });
    window.openSettings();

    QCOMPARE(window.connectionSettings().remoteHost, QStringLiteral("127.0.0.1"));
    QCOMPARE(window.connectionSettings().udpSendPort, quint16(18153));
    QCOMPARE(window.connectionSettings().udpRecvPort, quint16(18150));
    QCOMPARE(window.connectionSettings().useDefaultPorts, true);
    QCOMPARE(window.link().handle(), first);
    QVERIFY(OrvaneFake::isOpen(first));
    // The same handle alone would not rule out a close and reopen that happened to get the same
    // address, so the calls are counted too.
    QCOMPARE(OrvaneFake::count(Function::Close), 0);
    QCOMPARE(OrvaneFake::count(Function::Open), 0);
    QVERIFY(window.findChildren<CSettingsDialog *>().isEmpty());
}

void tst_MainWindowSettings::cancellingDuringLookupChangesNothing()
{
    MainWindow window;
    OrvaneFake::clearCalls();

    // The user gives up while the host is still being looked up; the answer
    // that comes after the dialog closed, while it still exists, must not
    // change the settings.
    FakeHostLookup lookup;
    bool answered = false;
    whenDialogShows(window, [&](CSettingsDialog *dialog) {
        edit(dialog, "UdpHostEdit")->setText("127.0.0.2");
        clickButton(dialog, QDialogButtonBox::Ok);
        // Cancel makes exec() return once control is back in its loop. This lambda still runs
        // inside that loop, so the dialog object exists when the answer arrives on the next line.
        clickButton(dialog, QDialogButtonBox::Cancel);
        answered = lookup.answer(0, {"127.0.0.2"});
    });
    window.openSettings();
    QVERIFY(answered);

    QCOMPARE(window.connectionSettings().remoteHost, QStringLiteral("127.0.0.1"));
    QCOMPARE(OrvaneFake::count(Function::Open), 0);
    QCOMPARE(OrvaneFake::count(Function::Close), 0);
}

// OK with the same values reopens the link; the console goes on sending, so
// the window must not pass through offline on the way.
void tst_MainWindowSettings::unchangedSettingsStayOnline()
{
    MainWindow window;
    QVERIFY(OrvaneFake::deliverFromThread(ORVANE_MSG_LEVELS, levels(-20)));
    QTRY_VERIFY(window.link().isOnline());
    // Created before the reopen, so that a watchdog expiry at any point from here on is counted,
    // even if the link were online again by the end.
    QSignalSpy timeouts(window.link().watchdog(), &QTimer::timeout);
    OrvaneFake::clearCalls();

    FakeHostLookup lookup;
    acceptSettings(window, lookup);
    QCOMPARE(OrvaneFake::count(Function::Open), 1);
    QVERIFY(window.link().isOnline());
    QVERIFY(window.link().watchdog()->isActive());

    // The next report comes on the new link and keeps it.
    QVERIFY(OrvaneFake::deliverFromThread(ORVANE_MSG_LEVELS, levels(-20)));
    // A report delivered from another thread waits as a posted event. Sending posted events
    // handles it without running timers, so the watchdog cannot expire in between and blur the
    // result.
    QCoreApplication::sendPostedEvents();
    QVERIFY(window.link().watchdog()->isActive());
    QVERIFY(window.link().isOnline());
    QCOMPARE(timeouts.count(), 0);
}

// A reopen that fails (the receive port taken) leaves no link: the window
// goes offline when the watchdog expires, and asks the absent console for
// nothing.
void tst_MainWindowSettings::failedReopenGoesOffline()
{
    MainWindow window;
    QVERIFY(OrvaneFake::deliverFromThread(ORVANE_MSG_LEVELS, levels(-20)));
    QTRY_VERIFY(window.link().isOnline());
    QSignalSpy timeouts(window.link().watchdog(), &QTimer::timeout);
    OrvaneFake::clearCalls();

    FakeHostLookup lookup;
    // Set after the window has opened its first link, so the failure hits the reopen. The old link
    // is closed by then, which is why one Close is expected and no handle is left.
    OrvaneFake::setOpenFails(true);
    acceptSettings(window, lookup);
    QVERIFY(!window.link().handle());
    QCOMPARE(OrvaneFake::count(Function::Close), 1);

    QTRY_VERIFY_WITH_TIMEOUT(!window.link().isOnline(), 3000);
    QCOMPARE(timeouts.count(), 1);
    // Nothing was asked for without a link, and the single Open is the failed one: the window did
    // not try again before it went offline.
    QCOMPARE(OrvaneFake::count(Function::Request), 0);
    QCOMPARE(OrvaneFake::count(Function::Open), 1);
}

void tst_MainWindowSettings::quitSignalWritesSettings_data()
{
    QTest::addColumn<int>("signalNumber");

    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGHUP") << SIGHUP;
}

void tst_MainWindowSettings::quitSignalWritesSettings()
{
    QFETCH(int, signalNumber);
    QVERIFY2(QFileInfo::exists(TALVIX_METERS_EXECUTABLE), TALVIX_METERS_EXECUTABLE);

    QTemporaryDir configHome;
    QVERIFY(configHome.isValid());
    // The path where QSettings keeps this organisation and application below XDG_CONFIG_HOME. The
    // test opens the file by name, because a plain QSettings() here would use the test's own
    // configuration directory and not the child's.
    const QString storeFile = configHome.filePath("Zelmark/Talvix Meters.conf");
    // The meter bridge talks to a port of the test's own, above 32767, so the
    // unsigned port makes the round trip; use_default_ports is missing.
    QUdpSocket console;
    QVERIFY(console.bind(QHostAddress(QHostAddress::LocalHost), 0));
    const quint16 recvPort = freeUdpPort();
    QVERIFY(recvPort);
    {
        // The scope ends before the program starts, so the values are on disk when the child reads
        // them.
        QSettings store(storeFile, QSettings::IniFormat);
        store.setValue("udp_send", int(console.localPort()));
        store.setValue("udp_recv", int(recvPort));
        store.setValue("remote_host", "127.0.0.1");
    }

    QProcess meters;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_CONFIG_HOME", configHome.path());
    meters.setProcessEnvironment(env);
    meters.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    meters.start(TALVIX_METERS_EXECUTABLE, QStringList());
    QVERIFY2(meters.waitForStarted(), qPrintable(meters.errorString()));

    // Once the handler is in place the signal is safe to send: an event loop
    // that has not started yet finds the signal waiting for it.
    QTRY_VERIFY_WITH_TIMEOUT(signalMask(meters.processId(), "SigCgt") & bitOf(signalNumber), 10000);
    QCOMPARE(::kill(pid_t(meters.processId()), signalNumber), 0);

    QVERIFY(meters.waitForFinished(10000));
    QCOMPARE(meters.exitStatus(), QProcess::NormalExit);
    QCOMPARE(meters.exitCode(), 0);

    QSettings store(storeFile, QSettings::IniFormat);
    // The full set of keys shows that the store was written on the way out, since the file began
    // with three of them.
    for (const QString &key : AllKeys)
        QVERIFY2(store.contains(key), qPrintable(key));
    QCOMPARE(store.value("udp_send").toInt(), int(console.localPort()));
    QCOMPARE(store.value("udp_recv").toInt(), int(recvPort));
    // The key was missing from the file, so this is the default that the program filled in.
    QCOMPARE(store.value("use_default_ports").toBool(), true);
    QCOMPARE(store.value("remote_host").toString(), QStringLiteral("127.0.0.1"));
    QCOMPARE(store.value("current_screen").toInt(), 0);
}

void tst_MainWindowSettings::hangupStaysIgnoredUnderNohup()
{
    const QString nohup = QStandardPaths::findExecutable("nohup");
    if (nohup.isEmpty())
        QSKIP("nohup is not installed");
    QVERIFY2(QFileInfo::exists(TALVIX_METERS_EXECUTABLE), TALVIX_METERS_EXECUTABLE);

    QTemporaryDir configHome;
    QVERIFY(configHome.isValid());
    const quint16 recvPort = freeUdpPort();
    const quint16 sendPort = freeUdpPort();
    {
        QSettings store(configHome.filePath("Zelmark/Talvix Meters.conf"), QSettings::IniFormat);
        store.setValue("udp_send", int(sendPort));
        store.setValue("udp_recv", int(recvPort));
    }

    QProcess meters;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_CONFIG_HOME", configHome.path());
    meters.setProcessEnvironment(env);
    meters.start(nohup, {TALVIX_METERS_EXECUTABLE});
    QVERIFY2(meters.waitForStarted(), qPrintable(meters.errorString()));

    // nohup ignores SIGHUP and then replaces itself with the program, which keeps both the process
    // id and the ignored signal. So this is the id of the program itself once it runs.
    const qint64 pid = meters.processId();
    // Waiting for SIGTERM to be caught shows that the program has started to install its handlers.
    // Before that, an uncaught SIGHUP would prove nothing.
    QTRY_VERIFY_WITH_TIMEOUT(signalMask(pid, "SigCgt") & bitOf(SIGTERM), 10000);
    QVERIFY(signalMask(pid, "SigIgn") & bitOf(SIGHUP));
    QVERIFY(!(signalMask(pid, "SigCgt") & bitOf(SIGHUP)));

    // Leaving SIGHUP ignored must not cost the other signals their handling: SIGTERM still has to
    // end the program normally with code 0.
    QCOMPARE(::kill(pid_t(pid), SIGTERM), 0);
    QVERIFY(meters.waitForFinished(10000));
    QCOMPARE(meters.exitStatus(), QProcess::NormalExit);
    QCOMPARE(meters.exitCode(), 0);
}

QTEST_MAIN(tst_MainWindowSettings)
#include "tst_mainwindowsettings.moc"
