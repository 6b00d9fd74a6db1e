// SPDX-License-Identifier: GPL-3.0-or-later
#include "mqttpublisher.h"
#include "peers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <mosquitto.h>

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

using namespace Feeds;

namespace {

const QString prefix = QStringLiteral("test/feed");

QString topic(const char *t)
{
    return prefix + QLatin1Char('/') + QLatin1String(t);
}

State sampleState()
{
    State s;
    s.online = true;
    s.lamps[OnAir1Lamp] = true;
    s.lamps[CrmMuteLamp] = true;
    s.modules[1].on = true;
    s.modules[1].second = true;
    s.modules[1].colours = {1, 2, 0};
    s.modules[1].caption = QStringLiteral("MIC");
    s.modules[4].voicetrack = true;
    return s;
}

// What home automation is told of a panel: its node and device.
const QString node = QStringLiteral("talvix_studio2");

QString config(const char *component, const QString &object)
{
    return QStringLiteral("homeassistant/%1/%2/%3/config")
        .arg(QLatin1String(component), node, object);
}

// Each announced entity: component, object, its name, and whether
// sampleState() has it on.
struct Entity
{
    const char *component;
    const char *object;
    const char *name;
    bool on;
};
const Entity entities[] = {
    {"binary_sensor", "link", "Console connection", true},
    {"binary_sensor", "telephone", "Telephone", false},
    {"binary_sensor", "on_air_1", "On air 1", true},
    {"binary_sensor", "on_air_2", "On air 2", false},
    {"binary_sensor", "non_stop", "Non-stop", false},
    {"binary_sensor", "silence_alarm", "Silence alarm", false},
    {"binary_sensor", "mic_on", "Microphone on", false},
    {"binary_sensor", "crm_mute", "Control room mute", true},
    {"sensor", "mic", "Microphone open since", true},
};
const int entityCount = int(std::size(entities));

bool publishRetained(quint16 port, const QString &topic, const QByteArray &payload)
{
    return QProcess::execute(QStringLiteral("mosquitto_pub"),
                             {QStringLiteral("-h"), QStringLiteral("127.0.0.1"),
                              QStringLiteral("-p"), QString::number(port), QStringLiteral("-t"),
                              topic, QStringLiteral("-m"), QString::fromUtf8(payload),
                              QStringLiteral("-r"), QStringLiteral("-q"), QStringLiteral("1")}) ==
           0;
}

} // namespace

class tst_MqttPublisher : public QObject
{
    Q_OBJECT

private:
    Broker broker;
    std::unique_ptr<MqttPublisher> publisher;

    MqttPublisher::Options options() const
    {
        MqttPublisher::Options o;
        o.host = QStringLiteral("127.0.0.1");
        o.port = broker.port;
        o.prefix = prefix;
        return o;
    }
    void startWith(const MqttPublisher::Options &o)
    {
        publisher = std::make_unique<MqttPublisher>();
        QString error;
        QVERIFY2(publisher->start(o, &error), qPrintable(error));
    }
    void startPublisher(int levelIntervalMs = 0)
    {
        MqttPublisher::Options o = options();
        o.levelIntervalMs = levelIntervalMs;
        startWith(o);
    }
    MqttPublisher::Options discovery(bool on) const
    {
        MqttPublisher::Options o = options();
        o.discovery = on;
        o.nodeId = node;
        o.deviceName = QStringLiteral("Studio 2");
        o.version = QStringLiteral("9.8.7");
        return o;
    }
    // Starts a broker that keeps its retained messages across a stop.
    void startPersistentBroker(const QTemporaryDir &dir)
    {
        broker.kill();
        const quint16 port = freePort();
        const QString conf = dir.filePath(QStringLiteral("mosquitto.conf"));
        QFile f(conf);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Started as root, mosquitto would become another user, which may
        // not write to the folder.
        f.write(QStringLiteral("listener %1 127.0.0.1\nallow_anonymous true\npersistence true\n"
                               "persistence_location %2/\nuser %3\n")
                    .arg(port)
                    .arg(dir.path(), QString::fromLocal8Bit(getpwuid(geteuid())->pw_name))
                    .toUtf8());
        f.close();
        QVERIFY(broker.start(port, conf));
    }

private slots:
    void init() { QVERIFY(broker.start()); }
    void cleanup()
    {
        publisher.reset();
        broker.kill();
    }

    // A subscriber that comes later finds every topic retained.
    void retainedState()
    {
        startPublisher();
        publisher->publishState(sampleState(), 0);
        QTRY_VERIFY(publisher->isConnected());
        Subscriber sub;
        QVERIFY(sub.start(broker.port, prefix + QStringLiteral("/#")));
        // The topics go out in name order; "state" is the last.
        QTRY_VERIFY(!sub.value(topic("state")).isEmpty());
        QCOMPARE(sub.value(topic("link")), QByteArray("online"));
        QCOMPARE(sub.value(topic("signal/on_air_1")), QByteArray("on"));
        QCOMPARE(sub.value(topic("signal/on_air_2")), QByteArray("off"));
        QCOMPARE(sub.value(topic("signal/crm_mute")), QByteArray("on"));
        QCOMPARE(sub.value(topic("module/2/on")), QByteArray("on"));
        QCOMPARE(sub.value(topic("module/2/second")), QByteArray("on"));
        QCOMPARE(sub.value(topic("module/2/colour")), QByteArray("green"));
        QCOMPARE(sub.value(topic("module/2/caption")), QByteArray("MIC"));
        QCOMPARE(sub.value(topic("module/5/voicetrack")), QByteArray("on"));
        const QJsonObject state = QJsonDocument::fromJson(sub.value(topic("state"))).object();
        QCOMPARE(state.value("schema").toInt(), 1);
        QCOMPARE(state.value("signals").toObject().value("crmMute").toBool(), true);
        // Levels are not retained, and off by default.
        QCOMPARE(sub.count(topic("levels")), 0);
    }

    // A change goes out as the topics it changed, nothing else.
    void changes()
    {
        startPublisher();
        publisher->publishState(sampleState(), 0);
        Subscriber sub;
        QVERIFY(sub.start(broker.port, prefix + QStringLiteral("/#")));
        QTRY_VERIFY(!sub.value(topic("state")).isEmpty());
        const int before = sub.received.size();

        State s = sampleState();
        s.lamps[TelephoneLamp] = true;
        s.modules[3].caption = QStringLiteral("USB");
        publisher->publishState(s, 0);
        QTRY_COMPARE(sub.value(topic("signal/telephone")), QByteArray("on"));
        QTRY_COMPARE(sub.value(topic("module/4/caption")), QByteArray("USB"));
        QTRY_COMPARE(sub.received.size(), before + 3);
        QCOMPARE(sub.count(topic("state")), 2);
    }

    void micTime()
    {
        startPublisher();
        Subscriber sub;
        QVERIFY(sub.start(broker.port, topic("mic")));
        State s = sampleState();
        s.micSince = 1700000000000;
        publisher->publishState(s, 1700000000000);
        QTRY_VERIFY(!sub.value(topic("mic")).isEmpty());
        QJsonObject mic = QJsonDocument::fromJson(sub.value(topic("mic"))).object();
        QCOMPARE(mic.value("on").toBool(), true);
        QCOMPARE(mic.value("since").toString(), QStringLiteral("2023-11-14T22:13:20.000Z"));
        s.micSince = 0;
        publisher->publishState(s, 1700000083500);
        QTRY_COMPARE(sub.count(topic("mic")), 2);
        mic = QJsonDocument::fromJson(sub.value(topic("mic"))).object();
        QCOMPARE(mic.value("on").toBool(), false);
        QCOMPARE(mic.value("seconds").toInt(), 83);
    }

    // Each message holds the highest level of each channel since the last.
    void levels()
    {
        startPublisher(1000);
        publisher->publishState(sampleState(), 0);
        QTRY_VERIFY(publisher->isConnected());
        Subscriber sub;
        // Subscribed once the retained state has come in.
        QVERIFY(sub.start(broker.port, prefix + QStringLiteral("/#")));
        QTRY_VERIFY(!sub.value(topic("state")).isEmpty());
        // The first report opens an interval; the next three fall into it
        // (a second is far more than the subscriber takes to hear of it).
        publisher->publishLevels({-30, -31, -32, -33});
        QTRY_COMPARE(sub.count(topic("levels")), 1);
        publisher->publishLevels({-30, -31, -32, -33});
        publisher->publishLevels({-3, -40, -42, -9.96});
        publisher->publishLevels({-20, -41, -2, -43});
        QTRY_COMPARE(sub.count(topic("levels")), 2);
        QCOMPARE(QJsonDocument::fromJson(sub.value(topic("levels"))).array(),
                 (QJsonArray{-3, -31, -2, -10}));
        // No report, no message.
        QTest::qWait(1500);
        QCOMPARE(sub.count(topic("levels")), 2);
    }

    // A broker that comes back empty gets the whole state again.
    void brokerRestart()
    {
        startPublisher();
        publisher->publishState(sampleState(), 0);
        QTRY_VERIFY(publisher->isConnected());
        const quint16 port = broker.port;
        broker.kill();
        QTRY_VERIFY(!publisher->isConnected());
        // Changed while the broker was away.
        State s = sampleState();
        s.lamps[OnAir2Lamp] = true;
        publisher->publishState(s, 0);
        QVERIFY(broker.start(port));
        QTRY_VERIFY_WITH_TIMEOUT(publisher->isConnected(), 20000);
        Subscriber sub;
        QVERIFY(sub.start(port, prefix + QStringLiteral("/#")));
        QTRY_COMPARE(sub.value(topic("signal/on_air_2")), QByteArray("on"));
        QTRY_COMPARE(sub.value(topic("link")), QByteArray("online"));
        QTRY_COMPARE(sub.value(topic("module/2/caption")), QByteArray("MIC"));
    }

    // A program that stops marks the link offline itself and says goodbye
    // to the broker; one that dies leaves it to the broker's last will.
    void offline_data()
    {
        QTest::addColumn<bool>("killed");
        // What the broker's log says of the publisher's end.
        QTest::addColumn<QByteArray>("brokerSays");
        QTest::newRow("clean stop") << false << QByteArray(" disconnected.");
        QTest::newRow("killed") << true << QByteArray(" closed its connection.");
    }

    void offline()
    {
        QFETCH(bool, killed);
        QFETCH(QByteArray, brokerSays);
        Subscriber sub;
        QVERIFY(sub.start(broker.port, topic("link")));
        if (killed) {
            QProcess child;
            child.start(QStringLiteral(MQTT_CHILD), {QString::number(broker.port), prefix});
            QVERIFY(child.waitForStarted(5000));
            QTRY_COMPARE(sub.value(topic("link")), QByteArray("online"));
            child.kill();
            child.waitForFinished(5000);
        } else {
            startPublisher();
            publisher->publishState(sampleState(), 0);
            QTRY_COMPARE(sub.value(topic("link")), QByteArray("online"));
            publisher->stop();
        }
        QTRY_COMPARE_WITH_TIMEOUT(sub.value(topic("link")), QByteArray("offline"), 15000);
        QByteArray brokerLog;
        QTRY_VERIFY2((brokerLog += broker.process.readAll()).contains(brokerSays),
                     brokerLog.constData());
    }

    // Home automation, subscribed as it does, finds one device with the
    // link, the seven lamps and the microphone time, each pointing at a
    // topic that carries its state in the words it was told.
    void discoveryAnnounces()
    {
        startWith(discovery(true));
        State s = sampleState();
        s.micSince = 1700000000000;
        publisher->publishState(s, s.micSince);
        QTRY_VERIFY(publisher->isConnected());
        Subscriber ha;
        QVERIFY(ha.start(broker.port, QStringLiteral("homeassistant/#")));
        Subscriber ours;
        QVERIFY(ours.start(broker.port, prefix + QStringLiteral("/#")));
        QTRY_COMPARE(int(ha.latest.size()), entityCount);
        QTRY_VERIFY(!ours.value(topic("state")).isEmpty());
        QTRY_VERIFY(!ours.value(topic("mic")).isEmpty());

        for (const Entity &e : entities) {
            const QString object = QLatin1String(e.object);
            const QByteArray raw = ha.value(config(e.component, object));
            QVERIFY2(!raw.isEmpty(), e.object);
            const QJsonObject c = QJsonDocument::fromJson(raw).object();
            QCOMPARE(c.value("name").toString(), QLatin1String(e.name));
            QCOMPARE(c.value("unique_id").toString(), node + QLatin1Char('_') + object);
            const QJsonObject device = c.value("device").toObject();
            QCOMPARE(device.value("identifiers").toArray(), QJsonArray{node});
            QCOMPARE(device.value("name").toString(), QStringLiteral("Studio 2"));
            QCOMPARE(device.value("manufacturer").toString(), QStringLiteral("Zelmark"));
            QCOMPARE(device.value("model").toString(), QStringLiteral("Talvix Meters"));
            QCOMPARE(device.value("sw_version").toString(), QStringLiteral("9.8.7"));

            const QByteArray state = ours.value(c.value("state_topic").toString());
            QVERIFY2(!state.isEmpty(), e.object);
            if (object == QLatin1String("link")) {
                // It carries the last will: nothing tells when it is there.
                QVERIFY(!c.contains("availability_topic"));
            } else {
                QCOMPARE(c.value("availability_topic").toString(), topic("link"));
                QCOMPARE(c.value("payload_available").toString(), QStringLiteral("online"));
                QCOMPARE(c.value("payload_not_available").toString(), QStringLiteral("offline"));
            }
            if (QLatin1String(e.component) == QLatin1String("binary_sensor")) {
                const QByteArray onWord = c.value("payload_on").toString().toUtf8();
                const QByteArray offWord = c.value("payload_off").toString().toUtf8();
                QCOMPARE(state, e.on ? onWord : offWord);
            } else {
                // A JSON payload, read through a template.
                QVERIFY(c.value("value_template").toString().contains("value_json.since"));
                QVERIFY(QJsonDocument::fromJson(state).object().value("on").toBool());
            }
        }
    }

    // Switched off, by a reload or in the next run, the announcements this
    // device made are taken back at the next connection, also when the
    // broker was away as it was switched off.
    void discoveryWithdrawn_data()
    {
        QTest::addColumn<bool>("brokerAway");
        QTest::newRow("broker there") << false;
        QTest::newRow("broker away at the change") << true;
    }
    void discoveryWithdrawn()
    {
        QFETCH(bool, brokerAway);
        QTemporaryDir dir;
        startPersistentBroker(dir);
        startWith(discovery(true));
        publisher->publishState(sampleState(), 0);
        QVERIFY(retainedCountBecomes(broker.port, QStringLiteral("homeassistant/#"), entityCount));
        publisher.reset();

        const quint16 port = broker.port;
        Subscriber ha;
        if (brokerAway) {
            broker.terminate();
        } else {
            QVERIFY(ha.start(port, QStringLiteral("homeassistant/#")));
            QTRY_COMPARE(int(ha.latest.size()), entityCount);
        }
        startWith(discovery(false));
        publisher->publishState(sampleState(), 0);
        if (brokerAway) {
            QTest::qWait(200);
            QVERIFY(!publisher->isConnected());
            QVERIFY(broker.start(port, dir.filePath(QStringLiteral("mosquitto.conf"))));
            // The broker came back with what it kept (the publisher may
            // already have taken the announcements back).
            QCOMPARE(retainedNow(port, topic("link"))[topic("link")], QByteArray("offline"));
        }
        QTRY_VERIFY_WITH_TIMEOUT(publisher->isConnected(), 20000);
        QVERIFY(retainedCountBecomes(port, QStringLiteral("homeassistant/#"), 0));
        if (!brokerAway) {
            // Home automation hears each taken back.
            for (const Entity &e : entities)
                QTRY_COMPARE(ha.value(config(e.component, QLatin1String(e.object))),
                             removedPayload);
        }
        // The state itself stays.
        QCOMPARE(retainedNow(port, topic("link"))[topic("link")], QByteArray("online"));
    }

    // Never switched on, the panel sends home automation nothing at all, and
    // leaves alone what others announced, another panel's and unknown
    // objects under its own node alike.
    void noDiscoveryWhenNeverOn()
    {
        const QString otherPanel =
            QStringLiteral("homeassistant/binary_sensor/talvix_other/link/config");
        const QString unknown = config("binary_sensor", QStringLiteral("not_ours"));
        QVERIFY(publishRetained(broker.port, otherPanel, "{}"));
        QVERIFY(publishRetained(broker.port, unknown, "{}"));
        Subscriber ha;
        QVERIFY(ha.start(broker.port, QStringLiteral("homeassistant/#")));
        QTRY_COMPARE(ha.received.size(), 2);
        Subscriber ours;
        QVERIFY(ours.start(broker.port, topic("state")));
        startWith(discovery(false));
        publisher->publishState(sampleState(), 0);
        QTRY_VERIFY(!ours.value(topic("state")).isEmpty());
        // A withdrawal would follow the connection at once.
        QTest::qWait(1000);
        QCOMPARE(ha.received.size(), 2);
        QCOMPARE(int(retainedNow(broker.port, QStringLiteral("homeassistant/#")).size()), 2);
    }

    void nodeId_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QString>("node");
        QTest::newRow("default") << QStringLiteral("default") << QStringLiteral("talvix_default");
        QTest::newRow("letters, digits, - and _")
            << QStringLiteral("Studio-2_b") << QStringLiteral("talvix_Studio-2_b");
        // A topic level of its own: no '.', nor anything else.
        QTest::newRow("dot") << QStringLiteral("studio.2") << QStringLiteral("talvix_studio_2");
        QTest::newRow("wildcards and slash")
            << QStringLiteral("a/+#ä") << QStringLiteral("talvix_a____");
    }
    void nodeId()
    {
        QFETCH(QString, profile);
        QFETCH(QString, node);
        QCOMPARE(MqttPublisher::nodeId(profile), node);
    }

    // No broker at all: start returns at once, and stopping does not hang.
    void noBroker()
    {
        broker.kill();
        startPublisher();
        publisher->publishState(sampleState(), 0);
        QTest::qWait(200);
        QVERIFY(!publisher->isConnected());
        publisher->stop();
        QVERIFY(!publisher->isRunning());
    }

    // What the user is told of a failed attempt. A name that does not
    // resolve cannot be tried here without asking a name server:
    // libmosquitto looks the host up itself, inside mosquitto_connect_async()
    // and mosquitto_reconnect(), and returns MOSQ_ERR_EAI, which is what
    // this table gives the same sentence maker.
    void attemptProblem_data()
    {
        QTest::addColumn<bool>("tls");
        QTest::addColumn<int>("rc");
        QTest::addColumn<int>("errnum");
        QTest::addColumn<int>("connack");
        QTest::addColumn<QStringList>("logged");
        QTest::addColumn<QString>("said");
        QTest::newRow("name does not resolve")
            << false << int(MOSQ_ERR_EAI) << 0 << -1 << QStringList()
            << "the name broker.studio.lan does not resolve";
        QTest::newRow("nothing listens") << false << int(MOSQ_ERR_ERRNO) << ECONNREFUSED << -1
                                         << QStringList() << "nothing listens on that port";
        QTest::newRow("refused log-in") << false << int(MOSQ_ERR_CONN_REFUSED) << 0 << 5
                                        << QStringList() << "it refused the user name or password";
        // libmosquitto's line and then OpenSSL's: one reason.
        QTest::newRow("certificate for another name")
            << true << int(MOSQ_ERR_TLS) << 0 << -1
            << QStringList{"Error: host name verification failed.",
                           "OpenSSL Error[0]: error:0A000086:SSL routines::certificate verify "
                           "failed"}
            << "its certificate is not made out to broker.studio.lan";
        QTest::newRow("no answer over TLS")
            << true << int(MOSQ_ERR_NO_CONN) << 0 << -1 << QStringList() << "it does not answer";
    }
    void attemptProblem()
    {
        QFETCH(bool, tls);
        QFETCH(int, rc);
        QFETCH(int, errnum);
        QFETCH(int, connack);
        QFETCH(QStringList, logged);
        QFETCH(QString, said);
        MqttPublisher::Options o;
        o.host = QStringLiteral("broker.studio.lan");
        o.port = 8883;
        o.tls = tls;
        MqttPublisher::Attempt attempt;
        attempt.rc = rc;
        attempt.errnum = errnum;
        attempt.connack = connack;
        attempt.logged = logged;
        attempt.timedOut = rc == MOSQ_ERR_NO_CONN;
        QCOMPARE(MqttPublisher::attemptProblem(o, attempt),
                 QStringLiteral("No connection to the MQTT broker at broker.studio.lan port 8883: "
                                "%1.")
                     .arg(said));
        // A broker that answered and then went away is said by the attempt
        // after it, if that fails.
        attempt.answered = true;
        attempt.connack = -1;
        QCOMPARE(MqttPublisher::attemptProblem(o, attempt), QString());
    }
};

QTEST_GUILESS_MAIN(tst_MqttPublisher)
#include "tst_mqttpublisher.moc"
