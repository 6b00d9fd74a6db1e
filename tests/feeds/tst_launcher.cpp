// SPDX-License-Identifier: GPL-3.0-or-later
// The feeds as the window starts them: from a real store and secrets file in
// this test's own settings folder, the command line laid over them, and the
// module loaded from its file only once a feed is on.
#include "launcher.h"
#include "levelreports.h"
#include "peers.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>

#include <algorithm>

namespace {

// Runs a real launcher against a settings store on disk and judges it from outside: by what it
// answers on its web port, what a broker passes on, and whether the module is mapped into the
// process. Tests write the store or the overrides first, then build the launcher, start it and
// poll until the effect shows. init() empties the shared profile's store before each run, so no
// row sees another's settings. What cannot be undone is the loaded module, so staysOffUnloaded()
// has to remain the first test.
const QString moduleFile = QStringLiteral(FEEDS_MODULE);

// Searches the kernel's list of files mapped into this process, so a library counts however it was
// loaded. The path must be spelled as the kernel lists it. An unreadable list gives false.
bool moduleLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(QFile::encodeName(moduleFile));
}

// Status code and JSON body of /api/state; 0 when nothing answers.
QPair<int, QJsonObject> apiState(quint16 port, const QByteArray &token = {})
{
    // The waits below block without running this thread's event loop, so a server living on this
    // thread could not answer.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(2000))
        return {0, {}};
    QByteArray request = "GET /api/state HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) +
                         "\r\nConnection: close\r\n";
    if (!token.isEmpty())
        request += "Authorization: Bearer " + token + "\r\n";
    socket.write(request + "\r\n");
    QByteArray data;
    // Ends when the server closes, which "Connection: close" asks for, or after three seconds of
    // silence.
    while (socket.waitForReadyRead(3000))
        data += socket.readAll();
    // "HTTP/1.1 " is nine characters, so in "HTTP/1.1 401 ..." the three from index 9 are "401".
    // With no data the conversion gives 0, the same as a refused connection.
    const int status = data.mid(9, 3).toInt();
    return {status, QJsonDocument::fromJson(data.mid(data.indexOf("\r\n\r\n") + 4)).object()};
}

// A failed QVERIFY here marks the test as failed but returns from this helper only; the caller
// goes on. The mode is set explicitly because the one a new file gets depends on the umask.
void writeFile(const QString &path, const QByteArray &content, QFile::Permissions mode)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
    file.close();
    QVERIFY(file.setPermissions(mode));
}

// Takes the path from the loaded configuration, so the tests write the secrets where that
// configuration points.
QString secretsPath(const Profile &profile)
{
    const std::unique_ptr<QSettings> store = profile.openSettings();
    return Feeds::Config::load(*store).secretsPath(*store);
}

} // namespace

class tst_Launcher : public QObject
{
    Q_OBJECT

    Profile profile{QStringLiteral("launcher")};

private slots:
    void initTestCase()
    {
        const QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
        // An empty variable has to be ruled out first, because any path starts with an empty
        // string and the next check would then pass. Together they keep init() from clearing
        // settings outside the test's folder.
        QVERIFY2(!configHome.isEmpty(),
                 "run through ctest: it gives each test its own XDG_CONFIG_HOME");
        QVERIFY(profile.settingsFileName().startsWith(configHome));
    }

    // Runs before each test function and again before each data row. The store is emptied before
    // the secrets path is worked out, so the path removed is the one an empty store gives.
    void init()
    {
        const std::unique_ptr<QSettings> store = profile.openSettings();
        store->clear();
        store->sync();
        QFile::remove(secretsPath(profile));
    }

    // First: once loaded, the module stays for the rest of the process.
    void staysOffUnloaded_data()
    {
        QTest::addColumn<bool>("webOn");
        QTest::addColumn<bool>("secretsOpen");
        QTest::addColumn<QString>("module");
        QTest::addColumn<QString>("said");
        QTest::newRow("both feeds off") << false << false << moduleFile << QString();
        // Uses the real module file, so finding it unmapped shows that the permissions are refused
        // before anything is loaded.
        QTest::newRow("secrets open to others")
            << true << true << moduleFile << QStringLiteral("The feeds stay off: .*chmod 600");
        QTest::newRow("no module") << true << false << moduleFile + QStringLiteral(".missing")
                                   << QStringLiteral("The feeds stay off: ");
    }
    void staysOffUnloaded()
    {
        QFETCH(bool, webOn);
        QFETCH(bool, secretsOpen);
        QFETCH(QString, module);
        QFETCH(QString, said);
        const quint16 port = freePort();
        {
            // The inner block destroys the store, which writes its changes out, before the secrets
            // path and the launcher read it.
            const std::unique_ptr<QSettings> store = profile.openSettings();
            store->setValue(QStringLiteral("feeds_web_enabled"), webOn);
            store->setValue(QStringLiteral("feeds_web_port"), port);
        }
        if (secretsOpen)
            writeFile(secretsPath(profile), "access_token=t\n",
                      QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        // Has to be announced before start() logs the warning. The test also fails if the expected
        // warning never comes.
        if (!said.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(said));
        // Declared before the launcher, which gets a pointer to it, and so destroyed after it.
        Feeds::LevelReports levels;
        Feeds::Launcher launcher(profile, {}, &levels, module);
        launcher.start();
        QVERIFY(!launcher.isRunning());
        QVERIFY(!moduleLoaded());
        QCOMPARE(apiState(port).first, 0);
    }

    // The state handed over before the start is served, behind the token
    // from the secrets file, whether the store or the command line
    // switched the web view on.
    void startsAsStoreAndCommandLineAsk_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::newRow("stored") << true;
        QTest::newRow("command line") << false;
    }
    void startsAsStoreAndCommandLineAsk()
    {
        QFETCH(bool, stored);
        const quint16 port = freePort();
        Feeds::Overrides overrides;
        if (stored) {
            const std::unique_ptr<QSettings> store = profile.openSettings();
            store->setValue(QStringLiteral("feeds_web_enabled"), true);
            store->setValue(QStringLiteral("feeds_web_port"), port);
        } else {
            // The store stays empty in this row, so the switch and the port can come from the
            // overrides alone. The switch is given by its key, with no value.
            overrides.insert(QStringLiteral("web"), QString());
            overrides.insert(QStringLiteral("web-port"), QString::number(port));
        }
        // Readable by the owner alone; with the wider mode used in staysOffUnloaded() the feeds
        // would not start.
        writeFile(secretsPath(profile), "access_token=sesame\n",
                  QFile::ReadOwner | QFile::WriteOwner);

        Feeds::LevelReports levels;
        Feeds::Launcher launcher(profile, overrides, &levels, moduleFile);
        Feeds::State state;
        state.online = true;
        state.lamps[Feeds::OnAir1Lamp] = true;
        launcher.setState(state);
        launcher.start();
        QVERIFY(launcher.isRunning());
        QVERIFY(moduleLoaded());
        QTRY_COMPARE(apiState(port, "sesame").first, 200);
        const QJsonObject served = apiState(port, "sesame").second;
        QVERIFY(served.value("online").toBool());
        QVERIFY(served.value("signals").toObject().value("onAir1").toBool());
        // The same request without the token must be refused, or the 200 above would prove nothing
        // about it.
        QCOMPARE(apiState(port).first, 401);

        // A later state reaches the running feeds.
        state.lamps[Feeds::OnAir1Lamp] = false;
        launcher.setState(state);
        QTRY_VERIFY(
            !apiState(port, "sesame").second.value("signals").toObject().value("onAir1").toBool());
    }

    // A reload takes what the store says now: another port, then off.
    void reloadFollowsTheStore()
    {
        const quint16 first = freePort();
        const std::unique_ptr<QSettings> store = profile.openSettings();
        store->setValue(QStringLiteral("feeds_web_enabled"), true);
        store->setValue(QStringLiteral("feeds_web_port"), first);
        store->sync();
        Feeds::LevelReports levels;
        Feeds::Launcher launcher(profile, {}, &levels, moduleFile);
        launcher.start();
        // No token is sent: init() removed the secrets file and this test writes none.
        QTRY_COMPARE(apiState(first).first, 200);

        quint16 second = freePort();
        // With equal ports, the old one could never fall silent while the new one answers.
        while (second == first)
            second = freePort();
        store->setValue(QStringLiteral("feeds_web_port"), second);
        // The store object stays open throughout this test, so each change is written out
        // explicitly before the launcher is told to reload.
        store->sync();
        launcher.reload();
        QTRY_COMPARE(apiState(second).first, 200);
        QTRY_COMPARE_WITH_TIMEOUT(apiState(first).first, 0, 10000);

        store->setValue(QStringLiteral("feeds_web_enabled"), false);
        store->sync();
        launcher.reload();
        // Checked at once, without polling: reload() must have switched the feeds off by the time
        // it returns. The port gets longer to fall silent.
        QVERIFY(!launcher.isRunning());
        QTRY_COMPARE_WITH_TIMEOUT(apiState(second).first, 0, 10000);
    }

    // Home automation knows the panel by its name and the program's
    // version, follows a rename, and loses the panel once discovery is
    // switched off in the store, as the settings dialog or a hand-edited
    // file does it.
    void discoveryFollowsTheStore()
    {
        Broker broker;
        QVERIFY(broker.start());
        const std::unique_ptr<QSettings> store = profile.openSettings();
        store->setValue(QStringLiteral("feeds_mqtt_enabled"), true);
        store->setValue(QStringLiteral("feeds_mqtt_host"), QStringLiteral("127.0.0.1"));
        store->setValue(QStringLiteral("feeds_mqtt_port"), broker.port);
        store->setValue(QStringLiteral("feeds_mqtt_discovery"), true);
        store->setValue(QStringLiteral("panel_name"), QStringLiteral("Studio 2"));
        store->sync();
        // Set before the launcher starts, since the announcement is expected to carry it as
        // sw_version.
        QCoreApplication::setApplicationVersion(QStringLiteral("9.8.7"));
        Subscriber ha;
        QVERIFY(ha.start(broker.port, QStringLiteral("homeassistant/#")));
        const QString link =
            QStringLiteral("homeassistant/binary_sensor/talvix_launcher/link/config");
        // Parses the latest payload anew at each call, so the polling checks below see updates. It
        // gives an empty object as long as nothing has arrived.
        const auto announced = [&] { return QJsonDocument::fromJson(ha.value(link)).object(); };

        Feeds::LevelReports levels;
        Feeds::Launcher launcher(profile, {}, &levels, moduleFile);
        launcher.start();
        QTRY_VERIFY_WITH_TIMEOUT(!announced().isEmpty(), 10000);
        QCOMPARE(announced().value("state_topic").toString(),
                 QStringLiteral("talvix/launcher/link"));
        const QJsonObject device = announced().value("device").toObject();
        QCOMPARE(device.value("name").toString(), QStringLiteral("Studio 2"));
        QCOMPARE(device.value("sw_version").toString(), QStringLiteral("9.8.7"));

        store->setValue(QStringLiteral("panel_name"), QStringLiteral("Studio 3"));
        store->sync();
        launcher.reload();
        QTRY_COMPARE_WITH_TIMEOUT(announced().value("device").toObject().value("name").toString(),
                                  QStringLiteral("Studio 3"), 10000);

        // Only discovery goes off; MQTT itself stays enabled, so the launcher still has a
        // connection through which to take the announcements back.
        store->setValue(QStringLiteral("feeds_mqtt_discovery"), false);
        store->sync();
        launcher.reload();
        QTRY_COMPARE_WITH_TIMEOUT(ha.value(link), removedPayload, 10000);
        QTRY_VERIFY(std::all_of(ha.latest.begin(), ha.latest.end(),
                                [](const auto &t) { return t.second == removedPayload; }));
        // The link, seven lamps and the microphone time make nine. Withdrawn topics still count as
        // entries here, and the number matters because all_of() is also true for an empty list.
        QCOMPARE(int(ha.latest.size()), 9);
    }
};

QTEST_GUILESS_MAIN(tst_Launcher)
#include "tst_launcher.moc"
