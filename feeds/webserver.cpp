// SPDX-License-Identifier: GPL-3.0-or-later
#include "webserver.h"
#include "feedjson.h"
#include "levelreports.h"

#include <civetweb.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QHostAddress>
#include <QJsonDocument>
#include <QUrl>

#include <arpa/inet.h>
#include <dirent.h>
#include <linux/sock_diag.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <tuple>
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
// Connections one address may hold that are not WebSocket clients (a
// request on its way in or out, a handshake). Each holds one of civetweb's
// threads, or a place in its queue, until its request is in, which a client
// that sends slowly stretches to seconds; the newer ones beyond are closed
// at once, so that one device cannot take the threads that every other
// client needs. Not fewer: the browsers of a studio LAN behind one router
// share its address, and each asks for the page, the state and the feed at
// once as it opens.
constexpr int maxPendingPerAddress = 8;
// Threads beyond the clients' and one address's pending connections, for
// the requests of everyone else.
constexpr int spareThreads = 4;

// The web view's threads give way to the window's: a flood of requests may
// slow the page, never the meters' frames or the clocks' second. Nice is a
// weight, not a rank, so a thread that holds one of our short locks still
// runs soon. Threads inherit their creator's value, so the value is set, not
// added to; a failure (a limit on nice values) leaves the thread as it was.
int niceBelowCaller()
{
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)));
    return errno == 0 ? std::min(nice + 10, 19) : 19;
}

void setOwnNice(int nice)
{
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), nice);
}

// civetweb keeps a connection's socket to itself; the feed needs it to see
// whether a write would wait, to close connections it refuses and to wake
// civetweb's threads at a stop. Calls visit(fd) for each socket of this
// process on the server's port until it returns true; returns that socket.
template <typename Visit> int serverSocket(quint16 serverPort, Visit visit)
{
    DIR *dir = opendir("/proc/self/fd");
    if (!dir)
        return -1;
    int found = -1;
    while (const dirent *entry = readdir(dir)) {
        const int fd = std::atoi(entry->d_name);
        if (fd <= 2 || fd == dirfd(dir))
            continue;
        sockaddr_in local{};
        socklen_t length = sizeof local;
        if (getsockname(fd, reinterpret_cast<sockaddr *>(&local), &length) == 0 &&
            local.sin_family == AF_INET && ntohs(local.sin_port) == serverPort && visit(fd)) {
            found = fd;
            break;
        }
    }
    closedir(dir);
    return found;
}

// Whether the connection is still open both ways: one that its client
// reset or closed, or that was shut, goes by itself and holds nobody up.
bool established(int fd)
{
    tcp_info info{};
    socklen_t length = sizeof info;
    return getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &length) == 0 &&
           info.tcpi_state == TCP_ESTABLISHED;
}

bool peerOf(int fd, sockaddr_in *peer)
{
    socklen_t length = sizeof *peer;
    return getpeername(fd, reinterpret_cast<sockaddr *>(peer), &length) == 0 &&
           peer->sin_family == AF_INET;
}

// A client's socket: its peer is the client's address.
int connectionSocket(const mg_connection *conn, quint16 serverPort)
{
    const mg_request_info *ri = mg_get_request_info(conn);
    in_addr peerAddress{};
    if (!ri || inet_pton(AF_INET, ri->remote_addr, &peerAddress) != 1)
        return -1;
    return serverSocket(serverPort, [&](int fd) {
        sockaddr_in remote{};
        return peerOf(fd, &remote) && ntohs(remote.sin_port) == ri->remote_port &&
               remote.sin_addr.s_addr == peerAddress.s_addr;
    });
}

int listeningSocket(quint16 serverPort)
{
    return serverSocket(serverPort, [](int fd) {
        int listening = 0;
        socklen_t length = sizeof listening;
        return getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &length) == 0 && listening;
    });
}

// A write of this size returns at once: the client has taken everything
// sent so far, and the socket has room to spare. Otherwise the message goes
// to the client's own writer, which may wait without holding up the others.
bool writesAtOnce(int fd, int size)
{
    if (fd < 0)
        return false;
    int unsent = 0;
    if (ioctl(fd, SIOCOUTQNSD, &unsent) != 0 || unsent != 0)
        return false;
    // Nothing waits to be sent, so the socket holds only what is on its way,
    // a few small messages on a local link: far less than the smallest
    // send buffer leaves for a message of this size.
    if (size <= 4096)
        return true;
    uint32_t memory[SK_MEMINFO_VARS] = {};
    socklen_t length = sizeof memory;
    if (getsockopt(fd, SOL_SOCKET, SO_MEMINFO, memory, &length) != 0)
        return false;
    const int64_t room =
        int64_t(memory[SK_MEMINFO_SNDBUF]) - int64_t(memory[SK_MEMINFO_WMEM_QUEUED]);
    // The kernel counts a segment's bookkeeping too: a wide margin.
    return room > 2 * int64_t(size) + 8192;
}

struct Client
{
    mg_connection *conn = nullptr;
    int fd = -1;
    std::mutex mutex;
    std::condition_variable wake;
    // While behind, the writer thread delivers, in order, what is queued
    // here; otherwise it sleeps and the server's sender writes directly.
    bool behind = true;
    std::deque<QByteArray> states;
    QByteArray levels;
    Clock::time_point lastLevels{};
    bool stop = false;
    bool failed = false;
    // Over the client limit: closed as soon as it is open.
    bool refused = false;
    // Held for every write on the connection; a closed client is written no more.
    std::mutex sendMutex;
    bool closed = false;
    // The newest state in the snapshot it got at connect; older changes
    // still on their way to the others are not for it.
    uint64_t snapshotState = 0;
    std::thread writer;

    void queue(const QByteArray &message, bool isLevels)
    {
        if (isLevels) {
            levels = message;
            return;
        }
        // A client this far behind gets the newest state alone: each
        // message holds the whole state, so nothing is lost but history.
        if (states.size() >= maxQueuedStates)
            states.clear();
        states.push_back(message);
    }
    bool write(const QByteArray &message)
    {
        std::lock_guard<std::mutex> lock(sendMutex);
        if (closed)
            return false;
        // Blocks only when called from the writer thread, at most for
        // civetweb's request timeout when the client stopped reading.
        const bool written = mg_websocket_write(conn, MG_WEBSOCKET_OPCODE_TEXT, message.constData(),
                                                size_t(message.size())) > 0;
        // Flushes the frame from the corked socket (see ready()) as one
        // segment; the cork stays.
        const int on = 1;
        if (fd >= 0)
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        return written;
    }
};

} // namespace

struct WebServer::Private
{
    Options options;
    // Every name a request's Host may give but an IP address, in lower case.
    QStringList hostNames;
    mg_context *ctx = nullptr;
    // Set once civetweb runs, when a client may already be coming in.
    std::atomic<quint16> port{0};
    std::atomic<int> listenFd{-1};

    // Held while the connections are counted by address; never together
    // with the mutex below but to list the clients.
    std::mutex boundMutex;
    // A connection came while a count ran.
    std::atomic<bool> recount{false};
    // Each connection seen so far that is not a WebSocket client, by its
    // socket and peer, with the order in which it was first seen.
    std::map<std::tuple<int, in_addr_t, in_port_t>, uint64_t> pending;
    uint64_t pendingSeen = 0;

    mutable std::mutex mutex;
    std::vector<std::shared_ptr<Client>> clients;
    // Reserved at the handshake, so the limit holds while handshakes overlap.
    int reserved = 0;
    State state;
    Levels levels = floorLevels;

    // The sender: one thread hands every message to every client, woken for
    // a state change and for the newest levels once they are due.
    std::thread sender;
    // The nice value of every thread the web view runs.
    int threadNice = 19;
    std::condition_variable senderWake;
    bool senderStop = false;
    uint64_t stateNumber = 0;
    std::deque<std::pair<uint64_t, QByteArray>> outgoingStates;
    bool levelsFresh = false;
    // Waiting for a state or for levels, with no levels due at a set time.
    bool senderIdle = false;
    Clock::time_point lastLevels{};

    void boundAddresses();
    void countPending();
    bool authorized(const mg_connection *conn) const;
    bool hostAccepted(const mg_connection *conn) const;
    bool sameOrigin(const mg_connection *conn) const;
    int handleRequest(mg_connection *conn);
    int admit(mg_connection *conn);
    int connect(const mg_connection *conn);
    void ready(mg_connection *conn);
    void close(const mg_connection *conn);
    void sendLoop();
    // A levels message is sent at the time given.
    void deliver(Client &client, const QByteArray &message, bool isLevels, Clock::time_point now);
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

int wsAdmit(mg_connection *conn, void *data)
{
    return static_cast<WebServer::Private *>(data)->admit(conn);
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
    // Read-only: a client's text is never read. A browser sends nothing but
    // control frames, each whole; a fragment (of a message that may never
    // end), a reserved opcode or bit, or a frame over 4 KiB closes the
    // connection, so nothing a client sends piles up.
    const int opcode = bits & 0x0f;
    if (opcode == MG_WEBSOCKET_OPCODE_CONNECTION_CLOSE)
        return 0;
    const bool whole = (bits & 0x80) != 0;
    const bool reservedBits = (bits & 0x70) != 0;
    const bool known = opcode == MG_WEBSOCKET_OPCODE_TEXT || opcode == MG_WEBSOCKET_OPCODE_BINARY ||
                       opcode == MG_WEBSOCKET_OPCODE_PING || opcode == MG_WEBSOCKET_OPCODE_PONG;
    return whole && !reservedBits && known && length <= maxIncomingFrame ? 1 : 0;
}

void wsClose(const mg_connection *conn, void *data)
{
    static_cast<WebServer::Private *>(data)->close(conn);
}

const char *const tokenRefused = "Access token missing or wrong\n";
const char *const hostRefused = "Host not accepted\n";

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

// Run as civetweb takes each new connection, before it reads a byte of it:
// civetweb tells nobody whose it is until its request is in, so every
// connection on the port is counted, those in civetweb's queue too.
void WebServer::Private::boundAddresses()
{
    // One count at a time, and none waits for another: a connection that
    // finds a count running leaves word, and the count runs once more, so
    // that one which began before this connection came cannot be the last.
    // Else the last few of a flood went uncounted and held their threads
    // for the whole request timeout.
    recount.store(true);
    while (recount.load()) {
        std::unique_lock<std::mutex> bound(boundMutex, std::try_to_lock);
        if (!bound.owns_lock())
            return;
        while (recount.exchange(false))
            countPending();
    }
}

void WebServer::Private::countPending()
{
    std::vector<int> clientSockets;
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (const auto &client : clients)
            clientSockets.push_back(client->fd);
    }
    struct Seen
    {
        in_addr_t address;
        uint64_t order;
        int fd;
        in_port_t port;
    };
    std::vector<Seen> now;
    decltype(pending) still;
    serverSocket(port, [&](int fd) {
        sockaddr_in peer{};
        if (fd == listenFd || !peerOf(fd, &peer) || !established(fd) ||
            std::find(clientSockets.begin(), clientSockets.end(), fd) != clientSockets.end())
            return false;
        const auto key = std::make_tuple(fd, peer.sin_addr.s_addr, peer.sin_port);
        const auto known = pending.find(key);
        const uint64_t order = known != pending.end() ? known->second : ++pendingSeen;
        still.emplace(key, order);
        now.push_back({peer.sin_addr.s_addr, order, fd, peer.sin_port});
        return false;
    });
    pending.swap(still);
    std::sort(now.begin(), now.end(), [](const Seen &a, const Seen &b) {
        return std::tie(a.address, a.order) < std::tie(b.address, b.order);
    });
    int held = 0;
    for (size_t i = 0; i < now.size(); ++i) {
        held = i > 0 && now[i].address == now[i - 1].address ? held + 1 : 1;
        if (held <= maxPendingPerAddress)
            continue;
        // Still the same connection (its socket may have closed and its
        // number been reused since): its first read then ends at once, and
        // civetweb closes it.
        sockaddr_in peer{};
        if (peerOf(now[i].fd, &peer) && peer.sin_addr.s_addr == now[i].address &&
            peer.sin_port == now[i].port)
            ::shutdown(now[i].fd, SHUT_RDWR);
    }
}

bool WebServer::Private::authorized(const mg_connection *conn) const
{
    if (options.token.isEmpty())
        return true;
    QByteArray given;
    if (const char *auth = mg_get_header(conn, "Authorization")) {
        const QByteArray value(auth);
        // The scheme's name is case-insensitive.
        if (qstrnicmp(value.constData(), "Bearer ", 7) == 0)
            given = value.mid(7).trimmed();
    }
    if (given.isEmpty())
        given = queryToken(mg_get_request_info(conn));
    return !given.isEmpty() && tokenMatches(given, options.token);
}

// A page of another site can make a browser ask for a name of its own that
// then resolves to this machine (DNS rebinding): the browser sends that name
// as the Host, and treats the answer as that site's. So the Host must be a
// name this server answers to, and no name server is asked which that is: an
// IP address (rebinding needs a name), localhost when serving loopback, the
// machine's own names and those the operator lists, each with the port
// served. A request without a Host comes from no browser.
bool WebServer::Private::hostAccepted(const mg_connection *conn) const
{
    const char *host = mg_get_header(conn, "Host");
    if (!host)
        return true;
    const QUrl url(QStringLiteral("http://") + QString::fromUtf8(host));
    if (!url.isValid() || url.port(80) != port || !url.path().isEmpty() ||
        !url.userInfo().isEmpty())
        return false;
    const QString name = url.host();
    return !QHostAddress(name).isNull() || hostNames.contains(name.toLower());
}

// Another site's page in the user's browser could otherwise open the feed: a
// WebSocket handshake is not held back by the browser's same-origin rules.
// The page is served over plain HTTP only, so that is its Origin's scheme.
bool WebServer::Private::sameOrigin(const mg_connection *conn) const
{
    const char *origin = mg_get_header(conn, "Origin");
    if (!origin)
        return true;
    const char *host = mg_get_header(conn, "Host");
    if (!host)
        return false;
    const QUrl url(QString::fromUtf8(origin));
    if (url.scheme() != QLatin1String("http"))
        return false;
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
        // civetweb would read the body it announced, which may never come,
        // before it closes: there is none to read.
        const int fd = connectionSocket(conn, port);
        if (fd >= 0)
            ::shutdown(fd, SHUT_RD);
        return 405;
    }
    if (!hostAccepted(conn)) {
        sendResponse(conn, 403, "text/plain; charset=utf-8", hostRefused, head);
        return 403;
    }
    // Before the path, so that without the token nobody learns which exist.
    if (!authorized(conn)) {
        sendResponse(conn, 401, "text/plain; charset=utf-8", tokenRefused, head);
        return 401;
    }
    const char *uri = ri->local_uri ? ri->local_uri : "";
    const bool page = std::strcmp(uri, "/") == 0 || std::strcmp(uri, "/index.html") == 0;
    const bool api = std::strcmp(uri, "/api/state") == 0;
    if (!page && !api) {
        sendResponse(conn, 404, "text/plain; charset=utf-8", "Not found\n", head);
        return 404;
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

// Before the handshake: a refused one says why in its status, for the
// clients that can read it. A browser's WebSocket cannot, so its page asks
// /api/state (see the page).
int WebServer::Private::admit(mg_connection *conn)
{
    const auto refuse = [conn](int status, const QByteArray &body) {
        // civetweb's response headers are not to be had on a WebSocket
        // request, only its plain writes: the status line by hand.
        const QByteArray response =
            "HTTP/1.1 " + QByteArray::number(status) + ' ' +
            mg_get_response_code_text(conn, status) +
            "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
            QByteArray::number(body.size()) +
            "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n" + body;
        mg_write(conn, response.constData(), size_t(response.size()));
        return 0;
    };
    if (!hostAccepted(conn))
        return refuse(403, hostRefused);
    if (!authorized(conn))
        return refuse(401, tokenRefused);
    if (!sameOrigin(conn))
        return refuse(403, "Foreign origin\n");
    return 1;
}

int WebServer::Private::connect(const mg_connection *conn)
{
    // Checked by admit() already; once more, should civetweb ever call this
    // without it.
    if (!hostAccepted(conn) || !authorized(conn) || !sameOrigin(conn))
        return 1;
    auto client = std::make_shared<Client>();
    client->conn = const_cast<mg_connection *>(conn);
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Over the limit, a browser learns it only from a close frame of an
        // open connection: it is let in, and closed at once by ready().
        client->refused = reserved >= options.maxClients;
        if (!client->refused)
            ++reserved;
    }
    mg_set_user_connection_data(conn, new std::shared_ptr<Client>(std::move(client)));
    return 0;
}

void WebServer::Private::ready(mg_connection *conn)
{
    auto *holder = static_cast<std::shared_ptr<Client> *>(mg_get_user_connection_data(conn));
    if (!holder)
        return;
    const std::shared_ptr<Client> client = *holder;
    client->fd = connectionSocket(conn, port);
    if (client->refused) {
        // 1013, "try again later", and the reason.
        static const char limit[] = "\x03\xf5Too many clients";
        mg_websocket_write(conn, MG_WEBSOCKET_OPCODE_CONNECTION_CLOSE, limit, sizeof limit - 1);
        // Its thread is free at once, whether the client answers or not.
        if (client->fd >= 0)
            ::shutdown(client->fd, SHUT_RDWR);
        return;
    }
    // civetweb writes a frame's header and its payload apart. Corked, the
    // socket holds both back until the write's end flushes them (setting
    // TCP_NODELAY does, corked or not), so each message leaves as one
    // segment, half the work of two, with one call fewer than a cork and an
    // uncork around each. What civetweb writes by itself (a ping) leaves with
    // the next message, or within the kernel's 200 ms bound on a cork; a
    // socket that closes sends what it holds.
    const int on = 1;
    if (client->fd >= 0)
        setsockopt(client->fd, IPPROTO_TCP, TCP_CORK, &on, sizeof on);
    std::lock_guard<std::mutex> lock(mutex);
    // Under the server's lock, so no change can slip in between the
    // snapshot and the client's first place in the list. Made now, with
    // the newest levels. The writer sends it, and the sender takes over.
    client->states.push_back(Feeds::stateMessage(state, levels));
    client->snapshotState = stateNumber;
    Client *c = client.get();
    client->writer = std::thread([this, c] { writeLoop(c); });
    clients.push_back(client);
}

void WebServer::Private::close(const mg_connection *conn)
{
    std::unique_ptr<std::shared_ptr<Client>> holder(
        static_cast<std::shared_ptr<Client> *>(mg_get_user_connection_data(conn)));
    if (!holder)
        return;
    mg_set_user_connection_data(conn, nullptr);
    Client &client = **holder;
    if (client.refused)
        return;
    {
        std::lock_guard<std::mutex> lock(mutex);
        clients.erase(std::remove(clients.begin(), clients.end(), *holder), clients.end());
        --reserved;
    }
    {
        std::lock_guard<std::mutex> lock(client.mutex);
        client.stop = true;
    }
    client.wake.notify_one();
    if (client.writer.joinable())
        client.writer.join();
    // The sender may be writing to it this moment; civetweb frees the
    // connection once this returns.
    std::lock_guard<std::mutex> lock(client.sendMutex);
    client.closed = true;
}

void WebServer::Private::writeLoop(Client *client)
{
    setOwnNice(threadNice);
    std::unique_lock<std::mutex> lock(client->mutex);
    while (!client->stop) {
        QByteArray message;
        if (!client->behind) {
            client->wake.wait(lock);
            continue;
        }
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
            // Caught up: the sender writes again, as long as the socket
            // takes its messages at once.
            client->behind = false;
            continue;
        }
        lock.unlock();
        const bool written = client->write(message);
        lock.lock();
        if (!written) {
            client->failed = true;
            break;
        }
    }
}

void WebServer::Private::deliver(Client &client, const QByteArray &message, bool isLevels,
                                 Clock::time_point now)
{
    {
        std::lock_guard<std::mutex> lock(client.mutex);
        if (client.failed || client.stop)
            return;
        // Only this thread sets behind, and the writer clears it once it has
        // nothing left: while it is clear, nobody else writes.
        if (!client.behind && !writesAtOnce(client.fd, message.size())) {
            client.behind = true;
        }
        if (client.behind) {
            client.queue(message, isLevels);
            client.wake.notify_one();
            return;
        }
        if (isLevels)
            client.lastLevels = now;
    }
    if (!client.write(message)) {
        std::lock_guard<std::mutex> lock(client.mutex);
        client.failed = true;
    }
}

void WebServer::Private::sendLoop()
{
    setOwnNice(threadNice);
    // Kept from one turn to the next: a turn allocates its message only.
    std::deque<std::pair<uint64_t, QByteArray>> states;
    std::vector<std::shared_ptr<Client>> targets;
    std::unique_lock<std::mutex> lock(mutex);
    while (!senderStop) {
        QByteArray levelsMessage;
        const Clock::time_point now = Clock::now();
        const Clock::time_point due = lastLevels + levelInterval();
        if (!outgoingStates.empty()) {
            states.swap(outgoingStates);
        } else if (now < due) {
            // The next levels are not due before then, however many reports
            // come: they need not wake this thread, a wake-up per message.
            senderWake.wait_until(lock, due);
            continue;
        } else if (levelsFresh) {
            levelsFresh = false;
            lastLevels = now;
            levelsMessage = Feeds::levelsMessage(levels, QDateTime::currentMSecsSinceEpoch());
        } else {
            senderIdle = true;
            senderWake.wait(lock);
            senderIdle = false;
            continue;
        }
        targets = clients;
        lock.unlock();
        for (const auto &state : states)
            for (const auto &client : targets)
                if (state.first > client->snapshotState)
                    deliver(*client, state.second, false, now);
        if (!levelsMessage.isEmpty())
            for (const auto &client : targets)
                deliver(*client, levelsMessage, true, now);
        states.clear();
        targets.clear();
        lock.lock();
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
    d->hostNames = options.hosts;
    // The machine's own name as the system has it, never looked up.
    char own[256] = {0};
    if (gethostname(own, sizeof own - 1) == 0 && own[0]) {
        const QString name = QString::fromUtf8(own).toLower();
        d->hostNames << name << name.section(QLatin1Char('.'), 0, 0);
    }
    const QHostAddress listening(options.address);
    if (listening.isLoopback() || listening == QHostAddress::AnyIPv4)
        d->hostNames << QStringLiteral("localhost");
    const QByteArray listen =
        (options.address + QLatin1Char(':') + QString::number(options.port)).toUtf8();
    // Every WebSocket client holds one of civetweb's threads for its whole
    // life; one address's requests may hold a few more, and the rest serve
    // everyone else's.
    const QByteArray threads =
        QByteArray::number(d->options.maxClients + maxPendingPerAddress + spareThreads);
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
        // Connections the kernel holds until civetweb takes them. A full
        // queue drops a newcomer's SYN, which its client sends again only a
        // second later; a long one, which the per-address bound empties
        // fast, lets everyone in on their first.
        "listen_backlog",
        "4096",
        // A message waits for no acknowledgement of the one before.
        "tcp_nodelay",
        "1",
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
    // civetweb refuses TRACE itself, as a bad request: it is a method this
    // server does not allow, like every other but GET and HEAD.
    callbacks.http_error = [](mg_connection *conn, int status, const char *) {
        const mg_request_info *ri = mg_get_request_info(conn);
        if (status != 400 || !ri || !ri->request_method ||
            std::strcmp(ri->request_method, "TRACE") != 0)
            return 1;
        sendResponse(conn, 405, "text/plain; charset=utf-8", "Method not allowed\n", false);
        return 0;
    };
    callbacks.init_connection = [](const mg_connection *conn, void **) {
        static_cast<Private *>(mg_get_user_data(mg_get_context(conn)))->boundAddresses();
        return 0;
    };
    callbacks.init_thread = [](const mg_context *ctx, int) -> void * {
        setOwnNice(static_cast<Private *>(mg_get_user_data(ctx))->threadNice);
        return nullptr;
    };
    d->threadNice = niceBelowCaller();
    // Before civetweb takes its first connection.
    d->pending.clear();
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
    mg_set_auth_handler(d->ctx, "/ws", wsAdmit, d.get());
    mg_set_websocket_handler(d->ctx, "/ws", wsConnect, wsReady, wsData, wsClose, d.get());
    mg_server_port ports[1];
    std::memset(ports, 0, sizeof ports);
    d->port = mg_get_server_ports(d->ctx, 1, ports) > 0 ? quint16(ports[0].port) : options.port;
    d->listenFd = listeningSocket(d->port);
    d->senderStop = false;
    d->senderIdle = false;
    d->levelsFresh = false;
    d->outgoingStates.clear();
    d->sender = std::thread([this] { d->sendLoop(); });
    return true;
}

void WebServer::stop()
{
    if (!d->ctx)
        return;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->senderStop = true;
    }
    d->senderWake.notify_one();
    d->sender.join();
    // civetweb's threads look for a stop only between polls of up to two
    // seconds each, or once a request's timeout has passed. Shut sockets
    // wake them now: every connection (a WebSocket client, a request still
    // coming in, one waiting in civetweb's queue), then the listener. In
    // that order: while the listener holds the port, every socket on it is
    // ours; once it is shut, the next web view may take the port at once,
    // and a look at the port would find that one's listener and clients. A
    // client let in between is served, or ended by civetweb's own stop.
    const int listener = d->listenFd;
    serverSocket(d->port, [listener](int fd) {
        if (fd != listener)
            ::shutdown(fd, SHUT_RDWR);
        return false;
    });
    if (listener >= 0)
        ::shutdown(listener, SHUT_RDWR);
    // Closes every connection; each close joins that client's writer.
    mg_stop(d->ctx);
    d->ctx = nullptr;
    d->port = 0;
    d->listenFd = -1;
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
    std::unique_lock<std::mutex> lock(d->mutex);
    const Levels levels = d->levels;
    lock.unlock();
    // Made once for every client.
    const QByteArray message = stateMessage(state, levels);
    lock.lock();
    d->state = state;
    if (d->outgoingStates.size() >= maxQueuedStates)
        d->outgoingStates.clear();
    d->outgoingStates.emplace_back(++d->stateNumber, message);
    lock.unlock();
    d->senderWake.notify_one();
}

void WebServer::publishLevels(const Levels &levels)
{
    bool wake = false;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->levels = levels;
        // A sender that waits for the next levels to be due takes the
        // newest then by itself; only an idle one is woken.
        wake = d->senderIdle && !d->levelsFresh;
        d->levelsFresh = true;
    }
    if (wake)
        d->senderWake.notify_one();
}

} // namespace Feeds
