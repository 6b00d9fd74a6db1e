// SPDX-License-Identifier: GPL-3.0-or-later
#include "webserver.h"
#include "feedjson.h"

#include <civetweb.h>

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace Feeds {

bool tokenMatches(const QByteArray &given, const QByteArray &expected)
{
    // Digests of equal length, compared without an early exit, so neither
    // the length nor the first differing byte of the token shows in the time.
    const QByteArray a = QCryptographicHash::hash(given, QCryptographicHash::Sha256);
    const QByteArray b = QCryptographicHash::hash(expected, QCryptographicHash::Sha256);
    unsigned char diff = 0;
    for (int i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

namespace {

using Clock = std::chrono::steady_clock;

// States a client may have queued before it is given only the newest one:
// enough for a burst of lamp changes, too few to be a backlog.
constexpr size_t maxQueuedStates = 8;
// A browser sends nothing but control frames; anything larger is not ours.
constexpr size_t maxIncomingFrame = 4096;

struct Client
{
    mg_connection *conn = nullptr;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<QByteArray> states;
    QByteArray levels;
    Clock::time_point lastLevels{};
    bool stop = false;
    bool ready = false;
    std::thread writer;
};

} // namespace

struct WebServer::Private
{
    Options options;
    mg_context *ctx = nullptr;
    quint16 port = 0;

    std::mutex mutex;
    std::vector<Client *> clients;
    // Reserved at the handshake, so the limit holds while handshakes overlap.
    int reserved = 0;
    State state;
    Levels levels{-50.0, -50.0, -50.0, -50.0};
    QByteArray stateMessage = Feeds::stateMessage(State(), levels);

    bool authorized(const mg_connection *conn) const;
    bool sameOrigin(const mg_connection *conn) const;
    int handleRequest(mg_connection *conn);
    int connect(const mg_connection *conn);
    void ready(mg_connection *conn);
    void close(const mg_connection *conn);
    void writeLoop(Client *client);
    std::chrono::milliseconds levelInterval() const
    {
        return std::chrono::milliseconds(options.levelIntervalMs);
    }
};

namespace {

int requestHandler(mg_connection *conn, void *data)
{
    return static_cast<WebServer::Private *>(data)->handleRequest(conn);
}

int wsConnect(const mg_connection *conn, void *data)
{
    return static_cast<WebServer::Private *>(data)->connect(conn);
}

void wsReady(mg_connection *conn, void *data)
{
    static_cast<WebServer::Private *>(data)->ready(conn);
}

int wsData(mg_connection *, int bits, char *, size_t length, void *)
{
    // Read-only: a client's text is never read, only its size bounds it.
    const int opcode = bits & 0x0f;
    if (opcode == MG_WEBSOCKET_OPCODE_CONNECTION_CLOSE)
        return 0;
    return length <= maxIncomingFrame ? 1 : 0;
}

void wsClose(const mg_connection *conn, void *data)
{
    static_cast<WebServer::Private *>(data)->close(conn);
}

// civetweb's messages may hold a request line, and with it a token.
int silentLog(const mg_connection *, const char *)
{
    return 1;
}

QByteArray queryToken(const mg_request_info *ri)
{
    if (!ri->query_string)
        return QByteArray();
    char buffer[512];
    const int n =
        mg_get_var(ri->query_string, std::strlen(ri->query_string), "token", buffer, sizeof buffer);
    return n > 0 ? QByteArray(buffer, n) : QByteArray();
}

void sendResponse(mg_connection *conn, int status, const char *type, const QByteArray &body,
                  bool head)
{
    mg_response_header_start(conn, status);
    mg_response_header_add(conn, "Content-Type", type, -1);
    mg_response_header_add(conn, "Content-Length", QByteArray::number(body.size()).constData(), -1);
    mg_response_header_add(conn, "Cache-Control", "no-store", -1);
    mg_response_header_add(conn, "X-Content-Type-Options", "nosniff", -1);
    // The token may stand in the page's address; it must not travel on.
    mg_response_header_add(conn, "Referrer-Policy", "no-referrer", -1);
    if (std::strncmp(type, "text/html", 9) == 0) {
        mg_response_header_add(conn, "Content-Security-Policy",
                               "default-src 'none'; style-src 'unsafe-inline'; "
                               "script-src 'unsafe-inline'; connect-src 'self'; "
                               "img-src data:; frame-ancestors 'none'",
                               -1);
    }
    mg_response_header_send(conn);
    if (!head && !body.isEmpty())
        mg_write(conn, body.constData(), size_t(body.size()));
}

} // namespace

bool WebServer::Private::authorized(const mg_connection *conn) const
{
    if (options.token.isEmpty())
        return true;
    QByteArray given;
    if (const char *auth = mg_get_header(conn, "Authorization")) {
        const QByteArray value(auth);
        if (value.startsWith("Bearer "))
            given = value.mid(7).trimmed();
    }
    if (given.isEmpty())
        given = queryToken(mg_get_request_info(conn));
    return !given.isEmpty() && tokenMatches(given, options.token);
}

// Another site's page in the user's browser could otherwise open the feed: a
// WebSocket handshake is not held back by the browser's same-origin rules.
bool WebServer::Private::sameOrigin(const mg_connection *conn) const
{
    const char *origin = mg_get_header(conn, "Origin");
    if (!origin)
        return true;
    const char *host = mg_get_header(conn, "Host");
    if (!host)
        return false;
    const QUrl url(QString::fromUtf8(origin));
    QString authority = url.host();
    if (url.port() != -1)
        authority += QLatin1Char(':') + QString::number(url.port());
    return authority.compare(QString::fromUtf8(host), Qt::CaseInsensitive) == 0;
}

int WebServer::Private::handleRequest(mg_connection *conn)
{
    const mg_request_info *ri = mg_get_request_info(conn);
    const bool head = std::strcmp(ri->request_method, "HEAD") == 0;
    if (!head && std::strcmp(ri->request_method, "GET") != 0) {
        sendResponse(conn, 405, "text/plain; charset=utf-8", "Method not allowed\n", false);
        return 405;
    }
    const char *uri = ri->local_uri ? ri->local_uri : "";
    const bool page = std::strcmp(uri, "/") == 0 || std::strcmp(uri, "/index.html") == 0;
    const bool api = std::strcmp(uri, "/api/state") == 0;
    if (!page && !api) {
        sendResponse(conn, 404, "text/plain; charset=utf-8", "Not found\n", head);
        return 404;
    }
    if (!authorized(conn)) {
        sendResponse(conn, 401, "text/plain; charset=utf-8", "Access token required\n", head);
        return 401;
    }
    if (page) {
        sendResponse(conn, 200, "text/html; charset=utf-8", options.page, head);
    } else {
        State s;
        Levels l;
        {
            std::lock_guard<std::mutex> lock(mutex);
            s = state;
            l = levels;
        }
        const QByteArray document = QJsonDocument(stateObject(s, l)).toJson(QJsonDocument::Compact);
        sendResponse(conn, 200, "application/json", document, head);
    }
    return 200;
}

int WebServer::Private::connect(const mg_connection *conn)
{
    if (!authorized(conn) || !sameOrigin(conn))
        return 1;
    std::lock_guard<std::mutex> lock(mutex);
    if (reserved >= options.maxClients)
        return 1;
    ++reserved;
    auto *client = new Client;
    client->conn = const_cast<mg_connection *>(conn);
    mg_set_user_connection_data(conn, client);
    return 0;
}

void WebServer::Private::ready(mg_connection *conn)
{
    auto *client = static_cast<Client *>(mg_get_user_connection_data(conn));
    if (!client)
        return;
    std::lock_guard<std::mutex> lock(mutex);
    // Under the server's lock, so no change can slip in between the
    // snapshot and the client's first place in the list.
    // Made now, with the newest levels: a steady tone sends no new reports.
    client->states.push_back(Feeds::stateMessage(state, levels));
    client->ready = true;
    client->writer = std::thread([this, client] { writeLoop(client); });
    clients.push_back(client);
}

void WebServer::Private::close(const mg_connection *conn)
{
    auto *client = static_cast<Client *>(mg_get_user_connection_data(conn));
    if (!client)
        return;
    mg_set_user_connection_data(conn, nullptr);
    {
        std::lock_guard<std::mutex> lock(mutex);
        clients.erase(std::remove(clients.begin(), clients.end(), client), clients.end());
        --reserved;
    }
    {
        std::lock_guard<std::mutex> lock(client->mutex);
        client->stop = true;
    }
    client->wake.notify_one();
    if (client->writer.joinable())
        client->writer.join();
    delete client;
}

void WebServer::Private::writeLoop(Client *client)
{
    std::unique_lock<std::mutex> lock(client->mutex);
    while (!client->stop) {
        QByteArray message;
        if (!client->states.empty()) {
            message = client->states.front();
            client->states.pop_front();
        } else if (!client->levels.isEmpty()) {
            const Clock::time_point due = client->lastLevels + levelInterval();
            if (Clock::now() < due) {
                client->wake.wait_until(lock, due);
                continue;
            }
            message.swap(client->levels);
            client->lastLevels = Clock::now();
        } else {
            client->wake.wait(lock);
            continue;
        }
        lock.unlock();
        // Blocks only this client's thread, at most for civetweb's request
        // timeout when the client stopped reading.
        const int written = mg_websocket_write(client->conn, MG_WEBSOCKET_OPCODE_TEXT,
                                               message.constData(), size_t(message.size()));
        lock.lock();
        if (written <= 0)
            break;
    }
}

WebServer::WebServer() : d(new Private) {}

WebServer::~WebServer()
{
    stop();
}

bool WebServer::start(const Options &options, QString *error)
{
    stop();
    static std::once_flag initialized;
    std::call_once(initialized, [] { mg_init_library(MG_FEATURES_WEBSOCKET); });

    d->options = options;
    d->options.maxClients = std::max(1, options.maxClients);
    const QByteArray listen =
        (options.address + QLatin1Char(':') + QString::number(options.port)).toUtf8();
    // Every WebSocket client holds one of civetweb's threads for its whole
    // life; a few more are left for page and state requests.
    const QByteArray threads = QByteArray::number(d->options.maxClients + 4);
    const char *config[] = {
        "listening_ports",
        listen.constData(),
        "num_threads",
        threads.constData(),
        "request_timeout_ms",
        "3000",
        // Pings a quiet client, so the connection is not dropped while the
        // browser listens; a client gone for good fails the write.
        "enable_websocket_ping_pong",
        "yes",
        "websocket_timeout_ms",
        "10000",
        "enable_keep_alive",
        "no",
        "access_control_allow_origin",
        "",
        "enable_directory_listing",
        "no",
        nullptr,
        nullptr,
    };
    mg_callbacks callbacks;
    std::memset(&callbacks, 0, sizeof callbacks);
    callbacks.log_message = silentLog;
    mg_init_data init;
    std::memset(&init, 0, sizeof init);
    init.callbacks = &callbacks;
    init.user_data = d.get();
    init.configuration_options = config;
    char text[256] = {0};
    unsigned code = 0;
    mg_error_data failure{&code, text, sizeof text};
    d->ctx = mg_start2(&init, &failure);
    if (!d->ctx) {
        if (error)
            *error = QString::fromUtf8(text);
        return false;
    }
    mg_set_request_handler(d->ctx, "/", requestHandler, d.get());
    mg_set_websocket_handler(d->ctx, "/ws", wsConnect, wsReady, wsData, wsClose, d.get());
    mg_server_port ports[1];
    std::memset(ports, 0, sizeof ports);
    d->port = mg_get_server_ports(d->ctx, 1, ports) > 0 ? quint16(ports[0].port) : options.port;
    return true;
}

void WebServer::stop()
{
    if (!d->ctx)
        return;
    // Closes every connection; each close joins that client's writer.
    mg_stop(d->ctx);
    d->ctx = nullptr;
    d->port = 0;
}

bool WebServer::isRunning() const
{
    return d->ctx != nullptr;
}

quint16 WebServer::port() const
{
    return d->port;
}

int WebServer::clientCount() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return int(d->clients.size());
}

void WebServer::publishState(const State &state)
{
    // Only this thread writes the levels, so it may read them unlocked.
    const QByteArray message = stateMessage(state, d->levels);
    std::lock_guard<std::mutex> lock(d->mutex);
    d->state = state;
    d->stateMessage = message;
    for (Client *client : d->clients) {
        {
            std::lock_guard<std::mutex> clientLock(client->mutex);
            // A client this far behind gets the newest state alone: each
            // message holds the whole state, so nothing is lost but history.
            if (client->states.size() >= maxQueuedStates)
                client->states.clear();
            client->states.push_back(message);
        }
        client->wake.notify_one();
    }
}

void WebServer::publishLevels(const Levels &levels, int64_t nowMs)
{
    const QByteArray message = levelsMessage(levels, nowMs);
    std::lock_guard<std::mutex> lock(d->mutex);
    d->levels = levels;
    for (Client *client : d->clients) {
        {
            std::lock_guard<std::mutex> clientLock(client->mutex);
            client->levels = message;
        }
        client->wake.notify_one();
    }
}

} // namespace Feeds
