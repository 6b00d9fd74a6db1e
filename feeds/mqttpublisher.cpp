// SPDX-License-Identifier: GPL-3.0-or-later
#include "mqttpublisher.h"
#include "feedjson.h"
#include "levelreports.h"
#include "profile.h"

#include <mosquitto.h>
#include <openssl/x509.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>

namespace Feeds {

namespace {

using Clock = std::chrono::steady_clock;

// Messages handed to libmosquitto and not yet written out. Past this, values
// wait in our table (newest only) instead of libmosquitto's unbounded queue.
constexpr int maxOutstanding = 32;
constexpr int keepAliveSeconds = 30;
// A broker that takes the connection and never answers it (as a TLS client
// sees a port where nothing listens) counts as a failed attempt after this.
constexpr auto answerTimeout = std::chrono::seconds(10);
const QString linkTopic = QStringLiteral("link");
// The link's payloads, also the last will's.
const char linkOnline[] = "online";
const char linkOffline[] = "offline";
// The lamps' topics below "signal/", in the order of the column.
const char *const signalNames[LampCount] = {"telephone",     "on_air_1", "on_air_2", "non_stop",
                                            "silence_alarm", "mic_on",   "crm_mute"};
// Where home automation looks for announcements.
const QString discoveryPrefix = QStringLiteral("homeassistant");

QByteArray onOff(bool on)
{
    return on ? QByteArrayLiteral("on") : QByteArrayLiteral("off");
}

QString isoTime(int64_t ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs);
}

} // namespace

struct MqttPublisher::Private
{
    Options options;
    std::thread thread;

    std::mutex mutex;
    std::condition_variable wake;
    // For the network thread's wait between attempts.
    std::condition_variable retry;
    // Attempts that failed since the last connection.
    int failures = 0;
    // Set once the last message is out: the network thread sends the
    // disconnect and ends.
    bool closing = false;
    bool running = false;
    bool stopping = false;
    bool connected = false;
    int outstanding = 0;
    std::map<QString, QByteArray> topics;
    std::set<QString> dirty;
    // The announcements for home automation, by whole topic; an empty
    // payload takes one back.
    std::map<QString, QByteArray> announcements;
    std::set<QString> announcementsDirty;
    // With discovery off: the announcements this device would make, taken
    // back where the broker still keeps one. Fixed once started.
    std::set<QString> withdrawable;
    QByteArray withdrawableFilter;
    Levels highest{};
    bool levelsPending = false;
    // Waiting with no levels due at a set time.
    bool idle = false;
    // Why the broker cannot be had; empty while connected or not yet known.
    QString problem;
    bool problemStopsFeed = false;
    std::function<void()> problemListener;
    // What the attempt under way has met so far.
    Attempt attempt;
    // GUI thread only.
    State last;
    bool haveLast = false;
    std::atomic<bool> connectedFlag{false};

    void run();
    // The broker's socket: connects, reads and writes, and tries again after
    // any failure, until stopped.
    void serve(mosquitto *mosq);
    bool setUpTls(mosquitto *mosq);
    // Called with the mutex held; tells the listener of a new reason.
    void setProblem(const QString &text, bool stopsFeed = false);
    // Called with the mutex held, when an attempt has failed.
    void attemptFailed(int rc, int errnum, bool timedOut);
    void markAllDirty()
    {
        for (const auto &t : topics)
            dirty.insert(t.first);
        for (const auto &t : announcements)
            announcementsDirty.insert(t.first);
    }
};

namespace {

void onConnect(mosquitto *mosq, void *data, int rc)
{
    auto *d = static_cast<MqttPublisher::Private *>(data);
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        if (rc == 0) {
            d->attempt = MqttPublisher::Attempt();
            d->attempt.answered = true;
            d->setProblem(QString());
        } else {
            d->attempt.connack = rc;
            d->setProblem(MqttPublisher::attemptProblem(d->options, d->attempt));
        }
        d->connected = rc == 0;
        d->connectedFlag = d->connected;
        if (d->connected)
            d->failures = 0;
        d->outstanding = 0;
        // A broker that restarted may have lost the retained values: all of
        // them go out again on every connect.
        if (d->connected)
            d->markAllDirty();
    }
    // The broker answers with what it keeps of our announcements, if
    // anything: those are taken back (onMessage).
    if (rc == 0 && !d->withdrawable.empty())
        mosquitto_subscribe(mosq, nullptr, d->withdrawableFilter.constData(), 1);
    d->wake.notify_one();
}

// Only what the broker kept from before our subscription, on a topic this
// device would announce itself: nothing that arrives names any other topic
// we write to, and a live announcement of someone else is left alone.
void onMessage(mosquitto *, void *data, const mosquitto_message *message)
{
    if (!message->retain || message->payloadlen <= 0 || !message->topic)
        return;
    auto *d = static_cast<MqttPublisher::Private *>(data);
    const QString topic = QString::fromUtf8(message->topic);
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        if (d->withdrawable.count(topic) == 0)
            return;
        d->announcements[topic] = QByteArray();
        d->announcementsDirty.insert(topic);
    }
    d->wake.notify_one();
}

void onDisconnect(mosquitto *, void *data, int)
{
    auto *d = static_cast<MqttPublisher::Private *>(data);
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->connected = false;
        d->connectedFlag = false;
    }
    d->wake.notify_one();
}

void onPublish(mosquitto *, void *data, int)
{
    auto *d = static_cast<MqttPublisher::Private *>(data);
    bool wake = false;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        // The thread waits for this only when it had as many out as it may,
        // and for the last one when it stops; each level message would
        // otherwise wake it a second time.
        wake = d->outstanding >= maxOutstanding || d->stopping;
        d->outstanding = std::max(0, d->outstanding - 1);
    }
    if (wake)
        d->wake.notify_one();
}

// A failed TLS handshake reaches us only as libmosquitto's error lines, for
// example "Error: host name verification failed." followed by OpenSSL's
// "OpenSSL Error[0]: error:0A000086:SSL routines::certificate verify failed".
// They carry no password: the handshake fails before one is sent. Kept for
// the attempt's one sentence, never passed on as they are.
void onLog(mosquitto *, void *data, int level, const char *text)
{
    if (level != MOSQ_LOG_ERR || !text)
        return;
    auto *d = static_cast<MqttPublisher::Private *>(data);
    std::lock_guard<std::mutex> lock(d->mutex);
    if (d->attempt.logged.size() < 8)
        d->attempt.logged << QString::fromUtf8(text).trimmed();
}

} // namespace

void MqttPublisher::Private::setProblem(const QString &text, bool stopsFeed)
{
    if (text == problem && stopsFeed == problemStopsFeed)
        return;
    problem = text;
    problemStopsFeed = stopsFeed;
    if (problemListener)
        problemListener();
}

void MqttPublisher::Private::attemptFailed(int rc, int errnum, bool timedOut)
{
    attempt.rc = rc;
    attempt.errnum = errnum;
    attempt.timedOut = timedOut;
    const QString text = attemptProblem(options, attempt);
    if (!text.isEmpty())
        setProblem(text);
    attempt = Attempt();
}

QString MqttPublisher::attemptProblem(const Options &options, const Attempt &attempt)
{
    const auto said = [&](const char *part) {
        for (const QString &line : attempt.logged)
            if (line.contains(QLatin1String(part)))
                return true;
        return false;
    };
    QString why;
    if (attempt.connack == 4 || attempt.connack == 5) {
        why = QCoreApplication::translate("Feeds", "it refused the user name or password");
    } else if (attempt.connack > 0) {
        why = QCoreApplication::translate("Feeds", "it refused the connection (MQTT code %1)")
                  .arg(attempt.connack);
    } else if (attempt.answered) {
        return QString();
    } else if (attempt.rc == MOSQ_ERR_EAI) {
        why =
            QCoreApplication::translate("Feeds", "the name %1 does not resolve").arg(options.host);
    } else if (said("host name verification failed")) {
        // OpenSSL's "certificate verify failed" follows, and means the same.
        why = QCoreApplication::translate("Feeds", "its certificate is not made out to %1")
                  .arg(options.host);
    } else if (said("certificate verify failed")) {
        why = options.caFile.isEmpty()
                  ? QCoreApplication::translate(
                        "Feeds", "its certificate is not signed by an authority this system trusts")
                  : QCoreApplication::translate(
                        "Feeds", "its certificate is not signed by the authority in %1")
                        .arg(options.caFile);
    } else if (options.tls && (attempt.rc == MOSQ_ERR_TLS || !attempt.logged.isEmpty())) {
        why = QCoreApplication::translate("Feeds", "it does not speak TLS on this port");
    } else if (attempt.rc == MOSQ_ERR_ERRNO && attempt.errnum == ECONNREFUSED) {
        why = QCoreApplication::translate("Feeds", "nothing listens on that port");
    } else if (attempt.timedOut) {
        why = QCoreApplication::translate("Feeds", "it does not answer");
    } else if (!options.tls &&
               (attempt.rc == MOSQ_ERR_CONN_LOST || attempt.rc == MOSQ_ERR_PROTOCOL)) {
        why = QCoreApplication::translate(
            "Feeds", "it closed the connection unanswered; if that port speaks TLS, switch TLS on");
    } else if (attempt.rc == MOSQ_ERR_ERRNO) {
        why = QCoreApplication::translate("Feeds", "the connection failed (%1)")
                  .arg(QString::fromLocal8Bit(strerror(attempt.errnum)));
    } else {
        why = QCoreApplication::translate("Feeds", "the connection failed (%1)")
                  .arg(QString::fromUtf8(mosquitto_strerror(attempt.rc)));
    }
    return QCoreApplication::translate("Feeds",
                                       "No connection to the MQTT broker at %1 port %2: %3.")
        .arg(options.host)
        .arg(options.port)
        .arg(why);
}

bool MqttPublisher::Private::setUpTls(mosquitto *mosq)
{
    // Every step is checked: a client whose TLS was not set up would talk,
    // and send its password, in the clear. libmosquitto refuses a
    // mosquitto_tls_set() without a CA file or folder; the system's
    // certificates switch TLS on by themselves.
    //
    // The system's certificates are named as a file and a folder, where
    // OpenSSL looks for them: with MOSQ_OPT_TLS_USE_OS_CERTS instead, every
    // connection after the first fails ("MOSQ_OPT_SSL_CTX_WITH_DEFAULTS used
    // without specifying cafile"), so a broker once gone is never had again.
    QByteArray ca = options.caFile.toLocal8Bit();
    QByteArray caPath;
    if (ca.isEmpty()) {
        const char *file = std::getenv(X509_get_default_cert_file_env());
        const char *folder = std::getenv(X509_get_default_cert_dir_env());
        ca = file ? file : X509_get_default_cert_file();
        caPath = folder ? folder : X509_get_default_cert_dir();
        if (!QFileInfo(QFile::decodeName(ca)).isReadable())
            ca.clear();
        if (!QFileInfo(QFile::decodeName(caPath)).isDir())
            caPath.clear();
    }
    const bool trusted = (!ca.isEmpty() || !caPath.isEmpty()) &&
                         mosquitto_tls_set(mosq, ca.isEmpty() ? nullptr : ca.constData(),
                                           caPath.isEmpty() ? nullptr : caPath.constData(), nullptr,
                                           nullptr, nullptr) == MOSQ_ERR_SUCCESS;
    // Verification of the chain and of the host name, with no way to turn
    // either off.
    return trusted && mosquitto_tls_opts_set(mosq, 1, nullptr, nullptr) == MOSQ_ERR_SUCCESS &&
           mosquitto_tls_insecure_set(mosq, false) == MOSQ_ERR_SUCCESS;
}

std::map<QString, QByteArray> MqttPublisher::retainedTopics(const State &state)
{
    std::map<QString, QByteArray> t;
    t[linkTopic] = state.online ? linkOnline : linkOffline;
    for (int i = 0; i < LampCount; ++i)
        t[QLatin1String("signal/") + QLatin1String(signalNames[i])] = onOff(state.lamps[i]);
    for (size_t i = 0; i < state.modules.size(); ++i) {
        const Module &m = state.modules[i];
        const QString base = QStringLiteral("module/%1/").arg(i + 1);
        t[base + QLatin1String("on")] = onOff(m.on);
        t[base + QLatin1String("second")] = onOff(m.second);
        t[base + QLatin1String("colour")] = steadyColour(m);
        t[base + QLatin1String("caption")] = m.caption.toUtf8();
        t[base + QLatin1String("voicetrack")] = onOff(m.voicetrack);
    }
    t[QStringLiteral("state")] =
        QJsonDocument(stateObject(state, floorLevels)).toJson(QJsonDocument::Compact);
    return t;
}

std::map<QString, QByteArray> MqttPublisher::discoveryTopics(const Options &options)
{
    QJsonObject device{
        {QStringLiteral("identifiers"), QJsonArray{options.nodeId}},
        {QStringLiteral("name"), options.deviceName.isEmpty()
                                     ? QLatin1String(StoreNames::application)
                                     : options.deviceName},
        {QStringLiteral("manufacturer"), QLatin1String(StoreNames::organization)},
        {QStringLiteral("model"), QLatin1String(StoreNames::application)},
    };
    if (!options.version.isEmpty())
        device.insert(QStringLiteral("sw_version"), options.version);
    const QString prefix = options.prefix + QLatin1Char('/');
    // The link carries the last will, so the rest is unavailable whenever
    // the console or the program is gone.
    const QJsonObject available{
        {QStringLiteral("availability_topic"), prefix + linkTopic},
        {QStringLiteral("payload_available"), QLatin1String(linkOnline)},
        {QStringLiteral("payload_not_available"), QLatin1String(linkOffline)},
    };

    std::map<QString, QByteArray> t;
    const auto announce = [&](const char *component, const QString &object, const QString &name,
                              const QString &stateTopic, QJsonObject config) {
        config.insert(QStringLiteral("name"), name);
        config.insert(QStringLiteral("unique_id"), options.nodeId + QLatin1Char('_') + object);
        config.insert(QStringLiteral("state_topic"), prefix + stateTopic);
        config.insert(QStringLiteral("device"), device);
        t[QStringLiteral("%1/%2/%3/%4/config")
              .arg(discoveryPrefix, QLatin1String(component), options.nodeId, object)] =
            QJsonDocument(config).toJson(QJsonDocument::Compact);
    };

    announce("binary_sensor", linkTopic, QCoreApplication::translate("Feeds", "Console connection"),
             linkTopic,
             {{QStringLiteral("payload_on"), QLatin1String(linkOnline)},
              {QStringLiteral("payload_off"), QLatin1String(linkOffline)},
              {QStringLiteral("device_class"), QStringLiteral("connectivity")}});
    QJsonObject lamp = available;
    lamp.insert(QStringLiteral("payload_on"), QString::fromLatin1(onOff(true)));
    lamp.insert(QStringLiteral("payload_off"), QString::fromLatin1(onOff(false)));
    for (int i = 0; i < LampCount; ++i) {
        const QString object = QLatin1String(signalNames[i]);
        // The window's names for its lamps.
        announce("binary_sensor", object,
                 QCoreApplication::translate("MainWindow", Shown::lampFacts(Lamp(i)).name),
                 QStringLiteral("signal/") + object, lamp);
    }
    // The time the microphone opened; unknown while it is closed.
    QJsonObject mic = available;
    mic.insert(QStringLiteral("value_template"),
               QStringLiteral("{{ value_json.since if value_json.on else None }}"));
    mic.insert(QStringLiteral("device_class"), QStringLiteral("timestamp"));
    announce("sensor", QStringLiteral("mic"),
             QCoreApplication::translate("Feeds", "Microphone open since"), QStringLiteral("mic"),
             mic);
    return t;
}

QString MqttPublisher::nodeId(const QString &profile)
{
    QString node =
        QStringLiteral("talvix_") + (profile.isEmpty() ? QStringLiteral("default") : profile);
    for (QChar &c : node) {
        const bool allowed = c.unicode() < 128 && (c.isLetterOrNumber() || c == QLatin1Char('_') ||
                                                   c == QLatin1Char('-'));
        if (!allowed)
            c = QLatin1Char('_');
    }
    return node;
}

MqttPublisher::MqttPublisher() : d(new Private) {}

MqttPublisher::~MqttPublisher()
{
    stop();
}

bool MqttPublisher::start(const Options &options, QString *error)
{
    stop();
    if (options.host.trimmed().isEmpty()) {
        if (error)
            *error = QCoreApplication::translate("Feeds", "no broker host is set");
        return false;
    }
    if (options.tls && !options.caFile.isEmpty() && !QFileInfo(options.caFile).isReadable()) {
        if (error)
            *error = QCoreApplication::translate("Feeds", "the CA file %1 cannot be read")
                         .arg(options.caFile);
        return false;
    }
    static std::once_flag initialized;
    std::call_once(initialized, [] { mosquitto_lib_init(); });

    d->options = options;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->stopping = false;
        d->closing = false;
        d->connected = false;
        d->problem.clear();
        d->problemStopsFeed = false;
        d->attempt = Attempt();
        d->outstanding = 0;
        d->dirty.clear();
        d->levelsPending = false;
        d->idle = false;
        d->failures = 0;
        if (d->topics.empty())
            d->topics = retainedTopics(d->last);
        d->announcements.clear();
        d->announcementsDirty.clear();
        d->withdrawable.clear();
        for (auto &t : discoveryTopics(options)) {
            if (options.discovery)
                d->announcements.insert(t);
            else
                d->withdrawable.insert(t.first);
        }
        d->withdrawableFilter =
            QStringLiteral("%1/+/%2/+/config").arg(discoveryPrefix, options.nodeId).toUtf8();
        d->markAllDirty();
        d->running = true;
    }
    d->thread = std::thread([this] { d->run(); });
    return true;
}

void MqttPublisher::Private::run()
{
    mosquitto *mosq = mosquitto_new(nullptr, true, this);
    if (!mosq)
        return;
    const QByteArray prefix = options.prefix.toUtf8();
    const QByteArray willTopic = prefix + "/" + linkTopic.toUtf8();
    mosquitto_will_set(mosq, willTopic.constData(), int(strlen(linkOffline)), linkOffline, 1, true);
    if (!options.user.isEmpty()) {
        mosquitto_username_pw_set(mosq, options.user.toUtf8().constData(),
                                  options.password.isEmpty() ? nullptr
                                                             : options.password.constData());
    }
    if (options.tls && !setUpTls(mosq)) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            setProblem(options.caFile.isEmpty()
                           ? QCoreApplication::translate(
                                 "Feeds", "MQTT is off: TLS cannot be set up with the system's "
                                          "certificates.")
                           : QCoreApplication::translate(
                                 "Feeds", "MQTT is off: TLS cannot be set up with the CA file %1.")
                                 .arg(options.caFile),
                       true);
        }
        // Never connects without TLS: waits to be stopped.
        std::unique_lock<std::mutex> lock(mutex);
        wake.wait(lock, [this] { return stopping; });
        lock.unlock();
        mosquitto_destroy(mosq);
        return;
    }
    mosquitto_connect_callback_set(mosq, onConnect);
    mosquitto_disconnect_callback_set(mosq, onDisconnect);
    mosquitto_publish_callback_set(mosq, onPublish);
    mosquitto_message_callback_set(mosq, onMessage);
    mosquitto_log_callback_set(mosq, onLog);
    // Our own network thread instead of mosquitto_loop_start(): the
    // library's loop gives up for good after a TLS, protocol or name look-up
    // error, so a broker that came back with a certificate that fails, or
    // once spoke garbage, would never be tried again.
    mosquitto_threaded_set(mosq, true);
    std::thread network([this, mosq] { serve(mosq); });

    const auto levelInterval = std::chrono::milliseconds(std::max(0, options.levelIntervalMs));
    Clock::time_point nextLevels = Clock::now();
    std::unique_lock<std::mutex> lock(mutex);
    while (!stopping) {
        if (connected && outstanding < maxOutstanding &&
            (!dirty.empty() || !announcementsDirty.empty())) {
            // The state first; the announcements point at its topics.
            const bool announcement = dirty.empty();
            std::set<QString> &from = announcement ? announcementsDirty : dirty;
            const QString topic = *from.begin();
            from.erase(from.begin());
            const QByteArray payload = announcement ? announcements[topic] : topics[topic];
            ++outstanding;
            lock.unlock();
            const QByteArray full = announcement ? topic.toUtf8() : prefix + "/" + topic.toUtf8();
            const int rc = mosquitto_publish(mosq, nullptr, full.constData(), payload.size(),
                                             payload.constData(), 1, true);
            lock.lock();
            if (rc != MOSQ_ERR_SUCCESS) {
                // Not sent: it goes again with the rest after the reconnect.
                outstanding = std::max(0, outstanding - 1);
                from.insert(topic);
                wake.wait_for(lock, std::chrono::milliseconds(200));
            } else if (announcement && payload.isEmpty()) {
                // Taken back; should the broker not have had it, the next
                // connection finds it again.
                announcements.erase(topic);
            }
            continue;
        }
        if (levelInterval.count() > 0) {
            const Clock::time_point now = Clock::now();
            if (now < nextLevels) {
                // The reports until then need not wake this thread: one
                // wake-up per message.
                wake.wait_until(lock, nextLevels);
                continue;
            }
            if (levelsPending && connected && outstanding < maxOutstanding) {
                const QByteArray payload = levelsArray(highest);
                levelsPending = false;
                highest = floorLevels;
                nextLevels = now + levelInterval;
                ++outstanding;
                lock.unlock();
                const QByteArray full = prefix + "/levels";
                const int rc = mosquitto_publish(mosq, nullptr, full.constData(), payload.size(),
                                                 payload.constData(), 0, false);
                lock.lock();
                if (rc != MOSQ_ERR_SUCCESS)
                    outstanding = std::max(0, outstanding - 1);
                continue;
            }
        }
        idle = true;
        wake.wait(lock);
        idle = false;
    }

    // A clean exit leaves no last will behind, so the link is marked here.
    if (connected) {
        ++outstanding;
        lock.unlock();
        mosquitto_publish(mosq, nullptr, willTopic.constData(), int(strlen(linkOffline)),
                          linkOffline, 1, true);
        lock.lock();
        wake.wait_for(lock, std::chrono::seconds(1), [this] { return outstanding == 0; });
    }
    closing = true;
    lock.unlock();
    // Wakes the network thread from its wait for a connection or, once it
    // has a socket, from the library's select().
    retry.notify_one();
    mosquitto_disconnect(mosq);
    network.join();
    mosquitto_destroy(mosq);
}

void MqttPublisher::Private::serve(mosquitto *mosq)
{
    int rc = mosquitto_connect_async(mosq, options.host.toUtf8().constData(), options.port,
                                     keepAliveSeconds);
    int errnum = errno;
    bool timedOut = false;
    Clock::time_point attemptStart = Clock::now();
    Clock::time_point giveUp = Clock::time_point::max();
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex);
            // Until closing, the loop goes on while stopping, to take the
            // broker's answer to the last message. Then it ends once the
            // disconnect has gone and the library closed the socket, or
            // after a second with a broker that takes nothing.
            if (closing) {
                if (giveUp == Clock::time_point::max())
                    giveUp = Clock::now() + std::chrono::seconds(1);
                if (rc != MOSQ_ERR_SUCCESS || Clock::now() >= giveUp)
                    return;
            } else if (rc != MOSQ_ERR_SUCCESS) {
                attemptFailed(rc, errnum, timedOut);
                // 1, 4, 9 and then every 15 seconds until one succeeds.
                const int seconds = std::min(15, (failures + 1) * (failures + 1));
                ++failures;
                retry.wait_for(lock, std::chrono::seconds(seconds), [this] { return closing; });
                if (closing)
                    return;
                lock.unlock();
                rc = mosquitto_reconnect(mosq);
                errnum = errno;
                timedOut = false;
                attemptStart = Clock::now();
                continue;
            }
        }
        // Checked after the connect: closing from now on finds the socket,
        // and mosquitto_disconnect() wakes this select(). Until the broker
        // answers, the wait is short enough to see that it does not.
        const bool waiting = !connectedFlag;
        rc = mosquitto_loop(mosq,
                            giveUp != Clock::time_point::max() ? 100
                            : waiting                          ? 1000
                                                               : keepAliveSeconds * 1000,
                            1);
        errnum = errno;
        if (rc == MOSQ_ERR_SUCCESS && waiting && !connectedFlag &&
            Clock::now() - attemptStart > answerTimeout) {
            rc = MOSQ_ERR_NO_CONN;
            timedOut = true;
        }
    }
}

void MqttPublisher::stop()
{
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        if (!d->running)
            return;
        d->stopping = true;
        d->running = false;
    }
    d->wake.notify_one();
    if (d->thread.joinable())
        d->thread.join();
    d->connectedFlag = false;
}

bool MqttPublisher::isRunning() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->running;
}

bool MqttPublisher::isConnected() const
{
    return d->connectedFlag;
}

QString MqttPublisher::problem() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->problem;
}

bool MqttPublisher::problemStopsFeed() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->problemStopsFeed;
}

void MqttPublisher::setProblemListener(std::function<void()> listener)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->problemListener = std::move(listener);
}

void MqttPublisher::publishState(const State &state, int64_t nowMs)
{
    std::map<QString, QByteArray> fresh = retainedTopics(state);
    const int64_t previousSince = d->haveLast ? d->last.micSince : 0;
    if (state.micSince != previousSince) {
        QJsonObject mic{{QStringLiteral("on"), state.micSince != 0}};
        if (state.micSince) {
            mic.insert(QStringLiteral("since"), isoTime(state.micSince));
        } else {
            mic.insert(QStringLiteral("since"), isoTime(previousSince));
            mic.insert(QStringLiteral("seconds"), double((nowMs - previousSince) / 1000));
        }
        fresh[QStringLiteral("mic")] = QJsonDocument(mic).toJson(QJsonDocument::Compact);
    }
    d->last = state;
    d->haveLast = true;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        for (auto &t : fresh) {
            auto it = d->topics.find(t.first);
            if (it == d->topics.end() || it->second != t.second) {
                d->topics[t.first] = t.second;
                d->dirty.insert(t.first);
            }
        }
    }
    d->wake.notify_one();
}

void MqttPublisher::publishLevels(const Levels &levels)
{
    if (d->options.levelIntervalMs <= 0)
        return;
    bool wake = false;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        if (!d->levelsPending)
            d->highest = levels;
        else
            for (size_t i = 0; i < levels.size(); ++i)
                d->highest[i] = std::max(d->highest[i], levels[i]);
        // Once pending, or while it waits for them to be due, the thread
        // sends them when due by itself: it is woken once per message.
        wake = d->idle && !d->levelsPending;
        d->levelsPending = true;
    }
    if (wake)
        d->wake.notify_one();
}

} // namespace Feeds
