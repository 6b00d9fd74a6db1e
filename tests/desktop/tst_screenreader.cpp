// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader gets from the real meter bridge, read through the
// desktop's accessibility bus with the client library screen readers use,
// while the real simulator drives the console: the roles, the keyboard's
// way to the buttons, and the announcements of a link loss and of the
// microphone's warning.
#include "busroles.h"
#include "desktop.h"

#include <QAccessible>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

Q_DECLARE_METATYPE(QAccessible::Role)

namespace {

const QSize designSize(986, 650);
// The first window of a sanitized build can take a minute under load.
const int startTimeout = 90000;
const int stepTimeout = 20000;

void stop(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

// A child process that writes what it says into a buffer.
void collect(QProcess &process, QByteArray &said)
{
    QObject::connect(&process, &QProcess::readyReadStandardError, &process,
                     [&] { said += process.readAllStandardError(); });
}

// The reader of tests/desktop/atspireader.py: one command, one line of JSON.
class Reader
{
public:
    bool start(const QProcessEnvironment &env)
    {
        process.setProcessEnvironment(env);
        collect(process, said);
        process.start(QStringLiteral("/usr/bin/python3"),
                      {QStringLiteral(ATSPI_READER), QStringLiteral("Talvix Meters")});
        return process.waitForStarted(5000) && reply().toString() == QLatin1String("listening");
    }
    QJsonValue ask(const QString &command)
    {
        process.write(command.toUtf8() + '\n');
        return reply();
    }
    QJsonArray tree() { return ask(QStringLiteral("tree")).toArray(); }
    // Everything heard since the start.
    const QJsonArray &events()
    {
        for (const QJsonValue &e : ask(QStringLiteral("events")).toArray())
            heard.append(e);
        return heard;
    }
    ~Reader()
    {
        process.closeWriteChannel();
        if (!process.waitForFinished(5000))
            stop(process);
    }

    QProcess process;
    QByteArray said;
    QJsonArray heard;

private:
    QJsonValue reply()
    {
        QDeadlineTimer deadline(stepTimeout);
        while (!process.canReadLine()) {
            if (deadline.hasExpired() || !process.waitForReadyRead(int(deadline.remainingTime())))
                return QJsonValue();
        }
        const QByteArray line = process.readLine();
        return QJsonDocument::fromJson("[" + line + "]").array().at(0);
    }
};

// The first object of the window whose name starts so (the application,
// first in the tree, has the window's title too).
QJsonObject named(const QJsonArray &tree, const QString &name)
{
    for (const QJsonValue &o : tree) {
        if (o[QLatin1String("role")] != QLatin1String("application") &&
            o[QLatin1String("name")].toString().startsWith(name))
            return o.toObject();
    }
    return QJsonObject();
}

bool windowActive(const QJsonArray &tree)
{
    for (const QJsonValue &o : tree) {
        if (o[QLatin1String("role")] == QLatin1String("frame"))
            return o[QLatin1String("states")].toArray().contains(QLatin1String("active"));
    }
    return false;
}

// In the window; the window itself may hold the focus.
QStringList focused(const QJsonArray &tree)
{
    QStringList names;
    for (const QJsonValue &o : tree) {
        if (o[QLatin1String("role")] != QLatin1String("frame") &&
            o[QLatin1String("states")].toArray().contains(QLatin1String("focused")))
            names << o[QLatin1String("name")].toString();
    }
    return names;
}

// The names of the notifications that became showing.
QStringList announced(const QJsonArray &events)
{
    QStringList names;
    for (const QJsonValue &e : events) {
        if (e[QLatin1String("role")] == QLatin1String("notification") &&
            e[QLatin1String("type")] == QLatin1String("object:state-changed:showing") &&
            e[QLatin1String("detail")].toInt() == 1)
            names << e[QLatin1String("name")].toString();
    }
    return names;
}

int count(const QJsonArray &events, const QString &type, const QString &namePrefix)
{
    int n = 0;
    for (const QJsonValue &e : events) {
        n += e[QLatin1String("type")].toString().startsWith(type) &&
             e[QLatin1String("name")].toString().startsWith(namePrefix);
    }
    return n;
}

} // namespace

class tst_ScreenReader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void rolesReachTheBus_data();
    void rolesReachTheBus();
    void announcements();
    // Last: a module it switches on may open the microphone.
    void keyboard();

private:
    bool xdotool(const QStringList &arguments);
    bool key(const QStringList &keys);
    bool giveWindowTheKeyboard();

    QProcess sessionBus;
    QProcess launcher;
    XServer x;
    QString display;
    QProcessEnvironment env;
    QTemporaryDir configHome;
    QProcess simulator;
    QByteArray simulatorLog;
    QProcess meters;
    QByteArray metersLog;
    std::unique_ptr<Reader> reader;
    QJsonArray startTree;
};

void tst_ScreenReader::initTestCase()
{
    // A session bus of the test's own, and on it the accessibility bus.
    sessionBus.start(QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--session"), QStringLiteral("--nofork"),
                      QStringLiteral("--print-address=1")});
    QVERIFY2(sessionBus.waitForStarted(5000), qPrintable(sessionBus.errorString()));
    QTRY_VERIFY_WITH_TIMEOUT(sessionBus.canReadLine(), stepTimeout);
    env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
               QString::fromUtf8(sessionBus.readLine().trimmed()));
    launcher.setProcessEnvironment(env);
    launcher.start(QStringLiteral("/usr/libexec/at-spi-bus-launcher"),
                   {QStringLiteral("--launch-immediately"), QStringLiteral("--a11y=1")});
    QVERIFY2(launcher.waitForStarted(5000), qPrintable(launcher.errorString()));
    QString busAddress;
    const auto askAddress = [this] {
        QProcess gdbus;
        gdbus.setProcessEnvironment(env);
        gdbus.start(QStringLiteral("gdbus"),
                    {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
                     QStringLiteral("org.a11y.Bus"), QStringLiteral("--object-path"),
                     QStringLiteral("/org/a11y/bus"), QStringLiteral("--method"),
                     QStringLiteral("org.a11y.Bus.GetAddress")});
        if (!gdbus.waitForFinished(10000) || gdbus.exitCode() != 0)
            return QString();
        // ('unix:path=...',)
        const QString reply = QString::fromUtf8(gdbus.readAllStandardOutput()).trimmed();
        const int from = reply.indexOf(QLatin1Char('\'')) + 1;
        return reply.mid(from, reply.lastIndexOf(QLatin1Char('\'')) - from);
    };
    QTRY_VERIFY_WITH_TIMEOUT(!(busAddress = askAddress()).isEmpty(), stepTimeout);

    // The server never resets (see XServer): otherwise it would as xprop
    // leaves, and the property with it; without the property Qt finds no
    // accessibility bus.
    display = x.start(designSize);
    QVERIFY(!display.isEmpty());
    QVERIFY(runOn(display, QStringLiteral("xprop"),
                  {QStringLiteral("-root"), QStringLiteral("-f"), QStringLiteral("AT_SPI_BUS"),
                   QStringLiteral("8s"), QStringLiteral("-set"), QStringLiteral("AT_SPI_BUS"),
                   busAddress}) == QByteArray());
    env.insert(QStringLiteral("DISPLAY"), display);

    // Listening before the program starts, which asks once which events
    // anyone listens to.
    reader = std::make_unique<Reader>();
    QVERIFY2(reader->start(env), reader->said.constData());

    QVERIFY(configHome.isValid());
    const quint16 consolePort = freeUdpPort();
    const quint16 recvPort = freeUdpPort();
    QVERIFY(consolePort && recvPort);
    {
        QSettings store(configHome.filePath("Zelmark/Talvix Meters.conf"), QSettings::IniFormat);
        store.setValue("remote_host", "127.0.0.1");
        store.setValue("udp_send", int(consolePort));
        store.setValue("udp_recv", int(recvPort));
        store.setValue("use_default_ports", false);
        store.setValue("mic_warning_seconds", 2);
        store.setValue("mic_flash_seconds", 0);
    }
    collect(simulator, simulatorLog);
    simulator.start(CONSOLE_SIM,
                    {"--host", "127.0.0.1", "--listen-port", QString::number(consolePort),
                     "--send-port", QString::number(recvPort), "--motion", "tone", "--verbose"});
    QVERIFY2(simulator.waitForStarted(5000), qPrintable(simulator.errorString()));
    QTRY_VERIFY2_WITH_TIMEOUT(simulatorLog.contains("listening"), simulatorLog.constData(),
                              stepTimeout);

    QProcessEnvironment metersEnv = env;
    metersEnv.remove(QStringLiteral("QT_QPA_PLATFORM"));
    metersEnv.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome.path());
    metersEnv.insert(QStringLiteral("QT_ACCESSIBILITY"), QStringLiteral("1"));
    metersEnv.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    meters.setProcessEnvironment(metersEnv);
    collect(meters, metersLog);
    meters.start(QStringLiteral(TALVIX_METERS_EXECUTABLE), QStringList());
    QVERIFY2(meters.waitForStarted(5000), qPrintable(meters.errorString()));

    QTRY_VERIFY2_WITH_TIMEOUT(!named(startTree = reader->tree(), "Module 6, ").isEmpty(),
                              (metersLog + reader->said).constData(), startTimeout);
}

void tst_ScreenReader::cleanupTestCase()
{
    if (meters.state() != QProcess::NotRunning) {
        ::kill(pid_t(meters.processId()), SIGTERM);
        if (!meters.waitForFinished(10000))
            stop(meters);
    }
    simulator.write("quit\n");
    if (!simulator.waitForFinished(3000))
        stop(simulator);
    reader.reset();
    stop(launcher);
    stop(sessionBus);
}

void tst_ScreenReader::rolesReachTheBus_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QAccessible::Role>("qtRole");
    QTest::addColumn<QString>("role");
    QTest::addColumn<QStringList>("actions");

    // Each row also checks a row of the table of Qt's roles as they reach
    // the bus, through which the in-process tests assert their roles.
    // A meter is a label with its level: no value, so none of the bridge's
    // "Increase" and "Decrease" actions, which do nothing.
    QTest::newRow("window") << "Talvix Meters" << QAccessible::Window << "frame" << QStringList();
    QTest::newRow("meter") << "Programme left, " << QAccessible::StaticText << "label"
                           << QStringList();
    QTest::newRow("badge") << "Programme peak, " << QAccessible::StaticText << "label"
                           << QStringList();
    QTest::newRow("lamp") << "On air 1, " << QAccessible::StaticText << "label" << QStringList();
    QTest::newRow("module") << "Module 1, " << QAccessible::Button << "push button"
                            << QStringList{"Press", "SetFocus"};
    QTest::newRow("non-stop") << "Non-stop, " << QAccessible::Button << "push button"
                              << QStringList{"Press", "SetFocus"};
    QTest::newRow("settings") << "Settings" << QAccessible::Button << "push button"
                              << QStringList{"Press", "SetFocus"};
}

void tst_ScreenReader::rolesReachTheBus()
{
    QFETCH(QString, name);
    QFETCH(QAccessible::Role, qtRole);
    QFETCH(QString, role);
    QFETCH(QStringList, actions);
    const QJsonObject object = named(startTree, name);
    QVERIFY2(!object.isEmpty(), qPrintable(QJsonDocument(startTree).toJson()));
    QCOMPARE(object["role"].toString(), role);
    QCOMPARE(busRole(qtRole), role);
    QStringList has;
    for (const QJsonValue &a : object["actions"].toArray())
        has << a.toString();
    QCOMPARE(has, actions);

    // The clocks' names hold the date and the time, which move.
    const QRegularExpression dated(
        QStringLiteral("^(Studio clock|Time), \\S.* \\d{4}, \\d\\d:\\d\\d:\\d\\d$"));
    int clocks = 0;
    for (const QJsonValue &o : startTree) {
        const QString n = o["name"].toString();
        if (n.startsWith("Studio clock, ") || n.startsWith("Time, ")) {
            ++clocks;
            QCOMPARE(o["role"].toString(), QStringLiteral("label"));
            QVERIFY2(dated.match(n).hasMatch(), qPrintable(n));
        }
        // Nothing a screen reader cannot say what it is.
        QVERIFY2(o["role"] != QLatin1String("unknown"), qPrintable(n));
    }
    QCOMPARE(clocks, 2);
}

bool tst_ScreenReader::xdotool(const QStringList &arguments)
{
    QProcess xdotool;
    xdotool.setProcessEnvironment(env);
    xdotool.start(QStringLiteral("xdotool"), arguments);
    return xdotool.waitForFinished(10000) && xdotool.exitStatus() == QProcess::NormalExit &&
           xdotool.exitCode() == 0;
}

bool tst_ScreenReader::key(const QStringList &keys)
{
    return xdotool(QStringList{QStringLiteral("key")} + keys);
}

// There is no window manager to do it.
bool tst_ScreenReader::giveWindowTheKeyboard()
{
    const qulonglong window = windowOf(display, meters.processId());
    return window && xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"),
                              QString::number(window)});
}

// Tab reaches the buttons and Space presses them; but no button has the
// focus when the window gets the keyboard, at the start or back from the
// settings dialog, so that a stray key switches nothing at the console.
void tst_ScreenReader::keyboard()
{
    QTRY_VERIFY_WITH_TIMEOUT(giveWindowTheKeyboard(), stepTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(windowActive(reader->tree()), stepTimeout);
    QCOMPARE(focused(reader->tree()), QStringList());
    QVERIFY(key({"space", "Return"}));

    // Settings, non-stop, module 1.
    QVERIFY(key({"Tab", "Tab", "Tab"}));
    QTRY_COMPARE_WITH_TIMEOUT(focused(reader->tree()).value(0).left(9), QStringLiteral("Module 1,"),
                              stepTimeout);
    // The keys before the Tabs reached no button.
    QVERIFY2(!simulatorLog.contains("remote "), simulatorLog.constData());
    QVERIFY(key({"space"}));
    QTRY_VERIFY2_WITH_TIMEOUT(simulatorLog.contains("remote on 0"), simulatorLog.constData(),
                              stepTimeout);

    // Back to the settings button; Enter opens the dialog, Escape closes it.
    QVERIFY(key({"shift+Tab", "shift+Tab"}));
    QTRY_COMPARE_WITH_TIMEOUT(focused(reader->tree()), QStringList{"Settings"}, stepTimeout);
    QVERIFY(key({"Return"}));
    QByteArray dialog;
    QTRY_VERIFY_WITH_TIMEOUT(
        !(dialog = runOn(display, "xdotool", {"search", "--onlyvisible", "--name", "^Settings$"})
                       .trimmed())
             .isEmpty(),
        stepTimeout);
    QVERIFY(xdotool({"windowfocus", "--sync", dialog.split('\n').value(0)}));
    QVERIFY(key({"Escape"}));
    QTRY_VERIFY_WITH_TIMEOUT(
        runOn(display, "xdotool", {"search", "--onlyvisible", "--name", "^Settings$"})
            .trimmed()
            .isEmpty(),
        stepTimeout);
    QVERIFY(giveWindowTheKeyboard());
    QTRY_VERIFY_WITH_TIMEOUT(windowActive(reader->tree()), stepTimeout);
    QCOMPARE(focused(reader->tree()), QStringList());
    const int remotes = simulatorLog.count("remote ");
    QVERIFY(key({"space"}));
    // Tab and Space, seen to arrive, show that the space before did nothing.
    QVERIFY(key({"Tab", "Tab", "space"}));
    QTRY_VERIFY2_WITH_TIMEOUT(simulatorLog.contains("remote non-stop"), simulatorLog.constData(),
                              stepTimeout);
    QCOMPARE(simulatorLog.count("remote "), remotes + 1);
}

// The link lost and back and the microphone's warning reach the bus as
// notifications that become showing; the meters and clocks, which move all
// the time, send no event of their own.
void tst_ScreenReader::announcements()
{
    QTRY_VERIFY_WITH_TIMEOUT(announced(reader->events()).contains("Console connected"),
                             stepTimeout);
    simulator.write("levels stop\n");
    QTRY_VERIFY_WITH_TIMEOUT(announced(reader->events()).contains("Console link lost"),
                             stepTimeout);
    // The banner says why, read as the label it is drawn as.
    QJsonObject banner;
    QTRY_VERIFY_WITH_TIMEOUT(!(banner = named(reader->tree(), "No console: No levels")).isEmpty(),
                             stepTimeout);
    QCOMPARE(banner["role"].toString(), busRole(QAccessible::StaticText));
    simulator.write("levels start\n");
    QTRY_COMPARE_WITH_TIMEOUT(announced(reader->events()).count("Console connected"), 2,
                              stepTimeout);
    simulator.write("signal mic 1\n");
    QTRY_VERIFY_WITH_TIMEOUT(announced(reader->events()).contains("Microphone on too long"),
                             stepTimeout);
    const QJsonArray &events = reader->events();
    QCOMPARE(announced(events), (QStringList{"Console connected", "Console link lost",
                                             "Console connected", "Microphone on too long"}));
    for (const char *moving : {"Programme", "Control room", "Studio clock", "Time"}) {
        QCOMPARE(count(events, "object:value-changed", moving), 0);
        QCOMPARE(count(events, "object:property-change:accessible-name", moving), 0);
    }
}

QTEST_MAIN(tst_ScreenReader)
#include "tst_screenreader.moc"
