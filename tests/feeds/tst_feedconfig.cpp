// SPDX-License-Identifier: GPL-3.0-or-later
#include "config.h"

#include <QCommandLineParser>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace Feeds;

// Tests how the feeds' settings come together: defaults and saved values through QSettings,
// secrets from a file of their own, and command line options laid over both. The option tests take
// one path: addOptions() declares, the parser splits the arguments, readOptions() checks them into
// Overrides, and applyOverrides() puts those onto a Config. The tests share no state, since each
// makes its own Config, parser and temporary directory. The functions ending in _data hold the
// rows for the test of the same name.
class tst_FeedConfig : public QObject
{
    Q_OBJECT

private slots:
    // Loads from a settings file that does not exist, so that each value checked here is a
    // built-in default.
    void defaultsAreOff()
    {
        // Declared before the settings: destruction runs in reverse, so QSettings is done with its
        // file before the directory is deleted.
        QTemporaryDir dir;
        QSettings s(dir.filePath("t.conf"), QSettings::IniFormat);
        const Config c = Config::load(s);
        QVERIFY(!c.webEnabled);
        QVERIFY(!c.mqttEnabled);
        QVERIFY(!c.mqttDiscovery);
        QCOMPARE(c.webAddress, QStringLiteral("127.0.0.1"));
        QCOMPARE(c.mqttLevelIntervalMs, 0);
        // An empty instance name stands as "default" in the topic; a given one takes its place.
        QCOMPARE(c.topicPrefix(QString()), QStringLiteral("talvix/default"));
        QCOMPARE(c.topicPrefix(QStringLiteral("studio2")), QStringLiteral("talvix/studio2"));
        // The secrets lie beside the settings file, under its base name: t.conf gives t.secrets.
        QCOMPARE(c.secretsPath(s), dir.filePath("t.secrets"));
    }

    // Saves a Config, loads it through a second QSettings and compares the two whole. The
    // comparison can only notice a lost field that is set here to something other than its
    // default, so a new field needs a line here too.
    void roundTrip()
    {
        QTemporaryDir dir;
        Config c;
        c.webEnabled = true;
        c.webAddress = QStringLiteral("0.0.0.0");
        c.webPort = 9000;
        c.webMaxClients = 3;
        c.webHosts = QStringList{"studio.example", "wall"};
        c.mqttEnabled = true;
        c.mqttHost = QStringLiteral("broker.lan");
        c.mqttPort = 8883;
        c.mqttUser = QStringLiteral("sign");
        c.mqttTls = true;
        c.mqttCaFile = QStringLiteral("/etc/ca.pem");
        c.mqttPrefix = QStringLiteral("studio/a");
        c.mqttLevelIntervalMs = 100;
        c.mqttDiscovery = true;
        {
            // The scope ends this QSettings, whose destructor writes the file; the raw read
            // further down needs the text on disk.
            QSettings s(dir.filePath("t.conf"), QSettings::IniFormat);
            c.save(s);
        }
        QSettings s(dir.filePath("t.conf"), QSettings::IniFormat);
        QVERIFY(Config::load(s) == c);
        // The password never lands in the settings file.
        QFile f(dir.filePath("t.conf"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Looks for the lower-case word itself, as this test sets no password whose value it could
        // search for.
        QVERIFY(!f.readAll().contains("password"));
    }

    // Modes are octal. The owner's bits alone are accepted, with or without write; a single bit
    // for the group or for others is enough to refuse, even 0602, which lets others write but not
    // read.
    void secretsMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("0600") << 0600 << true;
        QTest::newRow("0400") << 0400 << true;
        QTest::newRow("0640") << 0640 << false;
        QTest::newRow("0644") << 0644 << false;
        QTest::newRow("0602") << 0602 << false;
    }

    // A file that others may read is refused whole, not used with a warning.
    void secretsMode()
    {
        QFETCH(int, mode);
        QFETCH(bool, accepted);
        QTemporaryDir dir;
        const QString path = dir.filePath("s");
        QString error;
        // The file is written afresh for each row and must come out as 0600 by itself; only then
        // does chmod give it the row's mode.
        QVERIFY(writeSecrets(path, {"tok", "pw"}, &error));
        struct stat st;
        QVERIFY(::stat(QFile::encodeName(path).constData(), &st) == 0);
        // The mask drops the file type bits that st_mode also carries: 0100600 & 0777 is 0600.
        QCOMPARE(int(st.st_mode & 0777), 0600);
        QVERIFY(::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0);
        Secrets s;
        QCOMPARE(readSecrets(path, &s, &error), accepted);
        // After a refusal both fields must still be empty, so a caller that overlooks the result
        // has no half-read secret in hand.
        QCOMPARE(s.accessToken, accepted ? QByteArray("tok") : QByteArray());
        QCOMPARE(s.mqttPassword, accepted ? QByteArray("pw") : QByteArray());
        if (!accepted) {
            // The message has to name the file for the user to mend, but must not quote what is in
            // it.
            QVERIFY(error.contains(path));
            QVERIFY(!error.contains("tok"));
        }
    }

    // A missing file counts as success with empty secrets, while a path that exists but cannot be
    // read as a file, here a directory, is an error.
    void secretsMissingOrOdd()
    {
        QTemporaryDir dir;
        Secrets s;
        QString error;
        QVERIFY(readSecrets(dir.filePath("none"), &s, &error));
        QVERIFY(s.accessToken.isEmpty());
        QVERIFY(!readSecrets(dir.path(), &s, &error));
        // The file holds one key=value per line, so this token would add a second line and set the
        // password to "b"; writing has to fail instead.
        QVERIFY(!writeSecrets(dir.filePath("x"), {"a\nmqtt_password=b", ""}, &error));
    }

    // In the rows with ok false the last three columns are not looked at, because options()
    // returns before comparing them.
    void options_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("web");
        QTest::addColumn<quint16>("webPort");
        QTest::addColumn<quint16>("mqttPort");
        QTest::newRow("none") << QStringList() << true << false << defaultWebPort
                              << defaultMqttPort;
        // QTestData checks each value's type against its column, so a bare 9001, an int, would not
        // do for a quint16.
        QTest::newRow("web on a port") << QStringList{"--web", "--web-port", "9001"} << true << true
                                       << quint16(9001) << defaultMqttPort;
        // TLS alone moves the default port; the next row shows that a port given by hand wins over
        // that.
        QTest::newRow("tls port") << QStringList{"--mqtt", "--mqtt-tls"} << true << false
                                  << defaultWebPort << defaultMqttTlsPort;
        QTest::newRow("tls, own port") << QStringList{"--mqtt-tls", "--mqtt-port", "1234"} << true
                                       << false << defaultWebPort << quint16(1234);
        QTest::newRow("port 0") << QStringList{"--web-port", "0"} << false << false
                                << defaultWebPort << defaultMqttPort;
        QTest::newRow("port word") << QStringList{"--mqtt-port", "x"} << false << false
                                   << defaultWebPort << defaultMqttPort;
        QTest::newRow("host name to listen on")
            << QStringList{"--web-address", "example.org"} << false << false << defaultWebPort
            << defaultMqttPort;
        // The parser takes the word after an option that needs a value as that value, even with a
        // leading dash, so "-5" gets through parse() and it is readOptions() that must refuse it.
        QTest::newRow("negative levels") << QStringList{"--mqtt-levels", "-5"} << false << false
                                         << defaultWebPort << defaultMqttPort;
    }

    void options()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, ok);
        QFETCH(bool, web);
        QFETCH(quint16, webPort);
        QFETCH(quint16, mqttPort);
        QCommandLineParser parser;
        addOptions(parser);
        // The parser takes the first entry for the program's name and skips it; without one, the
        // first real option would be lost.
        QVERIFY(parser.parse(QStringList{"talvix-meters"} + args));
        Config c;
        QString error;
        Overrides overrides;
        QCOMPARE(readOptions(parser, &overrides, &error), ok);
        // For a refused row the result does not count, but the call is still made with whatever
        // readOptions() left in the overrides.
        QVERIFY(applyOverrides(overrides, &c, &error) || !ok);
        if (!ok) {
            QVERIFY(!error.isEmpty());
            return;
        }
        QCOMPARE(c.webEnabled, web);
        QCOMPARE(c.webPort, webPort);
        QCOMPARE(c.mqttPort, mqttPort);
    }

    // The switch turns discovery on over a store that has it off; without
    // it, the store's choice stands.
    void discoveryOption_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<bool>("discovery");
        QTest::newRow("switched on") << QStringList{"--mqtt", "--mqtt-discovery"} << false << true;
        QTest::newRow("stored on") << QStringList{"--mqtt"} << true << true;
        QTest::newRow("neither") << QStringList{"--mqtt"} << false << false;
    }
    void discoveryOption()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, stored);
        QFETCH(bool, discovery);
        QCommandLineParser parser;
        addOptions(parser);
        QVERIFY(parser.parse(QStringList{"talvix-meters"} + args));
        Overrides overrides;
        QString error;
        QVERIFY(readOptions(parser, &overrides, &error));
        Config c;
        // Stands for the value loaded from the settings file; applyOverrides() may change it only
        // if the switch was given.
        c.mqttDiscovery = stored;
        QVERIFY(applyOverrides(overrides, &c, &error));
        QCOMPARE(c.mqttDiscovery, discovery);
    }

    // The host names the web view answers to, from the option and the
    // Feeds tab's field alike: any separator, any case, no empty names.
    void hostNamesOption()
    {
        // Blanks and commas both separate, and the gap between two commas yields no name: three
        // names come out of four fields.
        QCOMPARE(hostNames(QStringLiteral(" Studio.Example,wall ,, third")),
                 (QStringList{"studio.example", "wall", "third"}));
        QCommandLineParser parser;
        addOptions(parser);
        QVERIFY(parser.parse({"talvix-meters", "--web-hosts", "studio.example, Wall"}));
        Overrides overrides;
        QString error;
        QVERIFY(readOptions(parser, &overrides, &error));
        Config c;
        QVERIFY(applyOverrides(overrides, &c, &error));
        QCOMPARE(c.webHosts, (QStringList{"studio.example", "wall"}));
    }

    void webAddress_data()
    {
        QTest::addColumn<QString>("address");
        // Empty: usable; otherwise a word the reason must hold.
        QTest::addColumn<QString>("reason");
        QTest::newRow("loopback") << "127.0.0.1" << QString();
        QTest::newRow("every interface") << "0.0.0.0" << QString();
        QTest::newRow("IPv6 loopback") << "::1"
                                       << "IPv4 addresses only";
        QTest::newRow("IPv6 any, bracketed") << "[::]"
                                             << "IPv4 addresses only";
        QTest::newRow("a name") << "localhost"
                                << "IPv4";
        QTest::newRow("empty") << QString() << "IPv4";
    }

    // The web view listens on IPv4 only: an IPv6 address is refused with
    // that reason, on the command
    // line as in the dialog and the settings file.
    void webAddress()
    {
        QFETCH(QString, address);
        QFETCH(QString, reason);
        QString error;
        // An empty reason means the address must be accepted. The next check then holds for any
        // text, as every string contains the empty one.
        QCOMPARE(checkWebAddress(address, &error), reason.isEmpty());
        QVERIFY2(error.contains(reason), qPrintable(error));

        QCommandLineParser parser;
        addOptions(parser);
        QVERIFY(parser.parse({"talvix-meters", "--web-address", address}));
        Overrides overrides;
        QString optionError;
        QCOMPARE(readOptions(parser, &overrides, &optionError), reason.isEmpty());
        // Both ways in must give the same sentence, and on success both texts must be empty alike.
        QCOMPARE(optionError, error);
    }

    // No option takes a secret: a command line is visible to all users.
    void noSecretOptions()
    {
        QCommandLineParser parser;
        addOptions(parser);
        // parse() returns false for an option that was not declared, where process() would end the
        // test program. Declaring one of these names in addOptions() makes this test fail.
        QVERIFY(!parser.parse({"talvix-meters", "--mqtt-password", "x"}));
        QVERIFY(!parser.parse({"talvix-meters", "--token", "x"}));
        QVERIFY(!parser.parse({"talvix-meters", "--access-token", "x"}));
    }
};

// Guiless: a QCoreApplication is enough, so the test runs without a display.
QTEST_GUILESS_MAIN(tst_FeedConfig)
#include "tst_feedconfig.moc"
