// SPDX-License-Identifier: GPL-3.0-or-later
#include "mqttpublisher.h"
#include "feedjson.h"

#include <mosquitto.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <condition_variable>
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
const QString linkTopic = QStringLiteral("link");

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
    Levels highest{};
    bool levelsPending = false;
    // Waiting with no levels due at a set time.
    bool idle = false;
    // Why the broker cannot be had, as libmosquitto and OpenSSL tell it;
    // empty while connected or not yet known.
    QString problem;
    QStringList problemParts;
    // GUI thread only.
    State last;
    bool haveLast = false;
    std::atomic<bool> connectedFlag{false};

    void run();
    // The broker's socket: connects, reads and writes, and tries again after
    // any failure, until stopped.
    void serve(mosquitto *mosq);
    bool setUpTls(mosquitto *mosq);
    // Called with the mutex held; says a new reason once.
    void setProblem(const QStringList &parts);
    void markAllDirty()
    {
        for (const auto &t : topics)
            dirty.insert(t.first);
    }
};

namespace {

void onConnect(mosquitto *, void *data, int rc)
{
    auto *d = static_cast<MqttPublisher::Private *>(data);
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->setProblem(rc == 0 ? QStringList()
                              : QStringList{QString::fromUtf8(mosquitto_connack_string(rc))});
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
// They carry no password: the handshake fails before one is sent.
void onLog(mosquitto *, void *data, int level, const char *text)
{
    if (level != MOSQ_LOG_ERR || !text)
        return;
    QString line = QString::fromUtf8(text).trimmed();
    if (line.startsWith(QLatin1String("OpenSSL Error")))
        line = line.mid(line.lastIndexOf(QLatin1Char(':')) + 1).trimmed();
    else if (line.startsWith(QLatin1String("Error: ")))
        line = line.mid(7);
    if (line.endsWith(QLatin1Char('.')))
        line.chop(1);
    if (line.isEmpty())
        return;
    auto *d = static_cast<MqttPublisher::Private *>(data);
    std::lock_guard<std::mutex> lock(d->mutex);
    // Each attempt repeats the same lines: the distinct ones, a few at most.
    QStringList parts = d->problemParts;
    if (!parts.contains(line)) {
        if (parts.size() >= 4)
            parts.removeFirst();
        parts << line;
    }
    d->setProblem(parts);
}

} // namespace

void MqttPublisher::Private::setProblem(const QStringList &parts)
{
    problemParts = parts;
    const QString text = parts.join(QStringLiteral("; "));
    if (text == problem)
        return;
    problem = text;
    if (!text.isEmpty())
        qWarning("%s", qPrintable(QCoreApplication::translate(
                                      "Feeds", "MQTT: no connection to %1 port %2: %3")
                                      .arg(options.host)
                                      .arg(options.port)
                                      .arg(text)));
}

bool MqttPublisher::Private::setUpTls(mosquitto *mosq)
{
    // Every step is checked: a client whose TLS was not set up would talk,
    // and send its password, in the clear. libmosquitto refuses a
    // mosquitto_tls_set() without a CA file or folder; the system's
    // certificates switch TLS on by themselves.
    const QByteArray ca = options.caFile.toLocal8Bit();
    const bool trusted =
        ca.isEmpty() ? mosquitto_int_option(mosq, MOSQ_OPT_TLS_USE_OS_CERTS, 1) == MOSQ_ERR_SUCCESS
                     : mosquitto_tls_set(mosq, ca.constData(), nullptr, nullptr, nullptr,
                                         nullptr) == MOSQ_ERR_SUCCESS;
    // Verification of the chain and of the host name, with no way to turn
    // either off.
    return trusted && mosquitto_tls_opts_set(mosq, 1, nullptr, nullptr) == MOSQ_ERR_SUCCESS &&
           mosquitto_tls_insecure_set(mosq, false) == MOSQ_ERR_SUCCESS;
}

std::map<QString, QByteArray> MqttPublisher::retainedTopics(const State &state)
{
    std::map<QString, QByteArray> t;
    t[linkTopic] = state.online ? QByteArrayLiteral("online") : QByteArrayLiteral("offline");
    static const char *const signalTopics[LampCount] = {
        "signal/telephone",     "signal/on_air_1", "signal/on_air_2", "signal/non_stop",
        "signal/silence_alarm", "signal/mic_on",   "signal/crm_mute"};
    for (int i = 0; i < LampCount; ++i)
        t[QLatin1String(signalTopics[i])] = onOff(state.lamps[i]);
    for (size_t i = 0; i < state.modules.size(); ++i) {
        const Module &m = state.modules[i];
        const QString base = QStringLiteral("module/%1/").arg(i + 1);
        t[base + QLatin1String("on")] = onOff(m.on);
        t[base + QLatin1String("second")] = onOff(m.second);
        t[base + QLatin1String("colour")] = steadyColour(m);
        t[base + QLatin1String("caption")] = m.caption.toUtf8();
        t[base + QLatin1String("voicetrack")] = onOff(m.voicetrack);
    }
    t[QStringLiteral("state")] = QJsonDocument(stateObject(state, Levels{-50, -50, -50, -50}))
                                     .toJson(QJsonDocument::Compact);
    return t;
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
            *error = QStringLiteral("no broker host");
        return false;
    }
    if (options.tls && !options.caFile.isEmpty() && !QFileInfo(options.caFile).isReadable()) {
        if (error)
            *error = QStringLiteral("CA file %1 cannot be read").arg(options.caFile);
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
        d->problemParts.clear();
        d->outstanding = 0;
        d->dirty.clear();
        d->levelsPending = false;
        d->idle = false;
        d->failures = 0;
        if (d->topics.empty())
            d->topics = retainedTopics(d->last);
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
    mosquitto_will_set(mosq, willTopic.constData(), 7, "offline", 1, true);
    if (!options.user.isEmpty()) {
        mosquitto_username_pw_set(mosq, options.user.toUtf8().constData(),
                                  options.password.isEmpty() ? nullptr
                                                             : options.password.constData());
    }
    if (options.tls && !setUpTls(mosq)) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            setProblem({options.caFile.isEmpty()
                            ? QCoreApplication::translate("Feeds", "TLS cannot be set up with the "
                                                                   "system's certificates")
                            : QCoreApplication::translate("Feeds", "TLS cannot be set up with "
                                                                   "the CA file %1")
                                  .arg(options.caFile)});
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
        if (connected && outstanding < maxOutstanding && !dirty.empty()) {
            const QString topic = *dirty.begin();
            dirty.erase(dirty.begin());
            const QByteArray payload = topics[topic];
            ++outstanding;
            lock.unlock();
            const QByteArray full = prefix + "/" + topic.toUtf8();
            const int rc = mosquitto_publish(mosq, nullptr, full.constData(), payload.size(),
                                             payload.constData(), 1, true);
            lock.lock();
            if (rc != MOSQ_ERR_SUCCESS) {
                // Not sent: it goes again with the rest after the reconnect.
                outstanding = std::max(0, outstanding - 1);
                dirty.insert(topic);
                wake.wait_for(lock, std::chrono::milliseconds(200));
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
                highest.fill(-50.0);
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
        mosquitto_publish(mosq, nullptr, willTopic.constData(), 7, "offline", 1, true);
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
                // 1, 4, 9 and then every 15 seconds until one succeeds.
                const int seconds = std::min(15, (failures + 1) * (failures + 1));
                ++failures;
                retry.wait_for(lock, std::chrono::seconds(seconds), [this] { return closing; });
                if (closing)
                    return;
                lock.unlock();
                rc = mosquitto_reconnect(mosq);
                continue;
            }
        }
        // Checked after the connect: closing from now on finds the socket,
        // and mosquitto_disconnect() wakes this select().
        rc = mosquitto_loop(mosq,
                            giveUp == Clock::time_point::max() ? keepAliveSeconds * 1000 : 100, 1);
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
