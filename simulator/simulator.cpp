// SPDX-License-Identifier: GPL-3.0-or-later
#include "simulator.h"

#include "wire.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ConsoleSim {

// Toggle turns 1 into 0 and any other value into 1. An unknown action returns false and leaves the
// flag as it was, so callers can ignore the command without undoing anything.
bool applyAction(int32_t action, int32_t *flag)
{
    switch (action) {
    case ORVANE_ACTION_OFF:
        *flag = 0;
        return true;
    case ORVANE_ACTION_ON:
        *flag = 1;
        return true;
    case ORVANE_ACTION_TOGGLE:
        *flag = *flag == 1 ? 0 : 1;
        return true;
    default:
        return false;
    }
}

// A seed of 0 stands for no seed: the clock then supplies one, and each run differs. Sockets are
// left to open(), which can report failure.
Simulator::Simulator(const Options &options)
    : m_options(options),
      m_motion(options.motion,
               options.seed ? options.seed : unsigned(Clock::now().time_since_epoch().count()))
{
}

Simulator::~Simulator()
{
    if (m_sock >= 0)
        ::close(m_sock);
    if (m_wake >= 0)
        ::close(m_wake);
}

// The host is resolved first because its address family decides the kind of socket and the
// wildcard address to bind. On failure, descriptors already made stay in the members, and the
// destructor closes them. It must succeed before run() is called.
bool Simulator::open(std::string *error)
{
    std::string why;
    if (!orvane::resolve(m_options.host.c_str(), m_options.sendPort, &m_peer, &why)) {
        *error = "cannot resolve host '" + m_options.host + "': " + why;
        return false;
    }
    // Non-blocking is essential: handleDatagram reads until recvfrom fails, and on a blocking
    // socket that last call would hang the loop.
    m_sock = ::socket(m_peer.family(), SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_UDP);
    if (m_sock < 0) {
        *error = std::string("cannot create a socket: ") + std::strerror(errno);
        return false;
    }
    // Limits an IPv6 socket to IPv6, so it neither receives IPv4 traffic as mapped addresses nor
    // claims the IPv4 port too.
    if (m_peer.family() == AF_INET6) {
        const int on = 1;
        ::setsockopt(m_sock, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
    }
    const orvane::Endpoint local = orvane::wildcard(m_peer.family(), m_options.listenPort);
    if (::bind(m_sock, reinterpret_cast<const sockaddr *>(&local.address), local.length) < 0) {
        *error = "cannot listen on port " + std::to_string(m_options.listenPort) + ": " +
                 std::strerror(errno);
        return false;
    }
    m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wake < 0) {
        *error = std::string("cannot create an eventfd: ") + std::strerror(errno);
        return false;
    }
    return true;
}

// Asks the socket rather than the options, so it gives the real number when port 0 was requested.
// Returns 0 while there is no socket.
uint16_t Simulator::listenPort() const
{
    sockaddr_storage local{};
    socklen_t length = sizeof local;
    if (m_sock < 0 || ::getsockname(m_sock, reinterpret_cast<sockaddr *>(&local), &length) < 0)
        return 0;
    if (local.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6 &>(local).sin6_port);
    return ntohs(reinterpret_cast<const sockaddr_in &>(local).sin_port);
}

std::string Simulator::describe() const
{
    return "listening on UDP port " + std::to_string(listenPort()) + ", sending to " +
           orvane::toString(m_peer) + ", " + std::to_string(m_options.rate) +
           " level reports/s, motion " + Motion::kindName(m_options.motion);
}

// Runs inside a signal handler, so it is limited to an atomic store and a write, with no lock and
// no allocation. The flag is set before the write, so the loop finds it when the write ends its
// poll.
void Simulator::stop()
{
    m_stop.store(true);
    const uint64_t one = 1;
    ssize_t ignored = ::write(m_wake, &one, sizeof one);
    (void)ignored;
}

// Lets another thread hand in a command; run() executes it later on its own thread. The command is
// queued before the wake-up is written, otherwise the loop could wake, find nothing and go back to
// waiting.
void Simulator::post(const Command &command)
{
    {
        std::lock_guard<std::mutex> lock(m_postedMutex);
        m_posted.push_back(command);
    }
    const uint64_t one = 1;
    ssize_t ignored = ::write(m_wake, &one, sizeof one);
    (void)ignored;
}

// Returns a copy made under the lock, so the caller sees one consistent state and keeps it while
// the loop goes on changing its own.
ConsoleState Simulator::state() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_state;
}

void Simulator::log(const std::string &line)
{
    if (m_options.verbose)
        std::cerr << "console-sim: " << line << std::endl;
}

// An empty vector sends nothing, where sendto would emit a datagram without data. A failed send is
// only logged, and the simulator carries on.
void Simulator::sendDatagram(const std::vector<uint8_t> &datagram)
{
    if (datagram.empty())
        return;
    if (::sendto(m_sock, datagram.data(), datagram.size(), MSG_NOSIGNAL,
                 reinterpret_cast<const sockaddr *>(&m_peer.address), m_peer.length) < 0)
        log(std::string("send failed: ") + std::strerror(errno));
}

// Reads the state without locking, so the caller must hold m_mutex. Locking here would deadlock,
// since execute and handleDatagram already hold that mutex and it is not recursive.
void Simulator::sendMessage(uint32_t code)
{
    const std::vector<uint8_t> payload = m_state.payload(code);
    sendDatagram(orvane::wire::encode(code, payload.data(), payload.size()));
}

// The motion advances by the time really passed since the last report, not by the nominal period,
// so late reports do not slow it down. The step is capped at one second, so a report after a long
// pause does not jump far ahead. The caller holds m_mutex.
void Simulator::sendLevels(Clock::time_point now)
{
    const double dt = std::chrono::duration<double>(now - m_lastReport).count();
    m_lastReport = now;
    m_state.levels = m_motion.next(std::min(dt, 1.0));
    sendMessage(ORVANE_MSG_LEVELS);
}

void Simulator::remoteOn(int32_t module, int32_t action)
{
    // The range tests come first, so the array is not indexed with a bad module. Module numbers
    // here count from 0.
    if (module < 0 || module >= ModuleCount || !applyAction(action, &m_state.moduleOn[module])) {
        log("ignored remote on for module index " + std::to_string(module) + ", action " +
            std::to_string(action));
        return;
    }
    sendMessage(ORVANE_MSG_MODULE_ON);
    sendMessage(ORVANE_MSG_MODULE_ALT);
    if (m_state.updateMicOn())
        sendMessage(ORVANE_MSG_MIC_ON);
}

void Simulator::remoteNonStop(int32_t action)
{
    if (!applyAction(action, &m_state.signal[NonStop])) {
        log("ignored remote non-stop, action " + std::to_string(action));
        return;
    }
    sendMessage(ORVANE_MSG_NON_STOP);
}

// Drains the socket: it reads until recvfrom fails, normally because nothing is left. The mutex is
// taken anew for each datagram, after the checks, so ignored ones never touch the state.
void Simulator::handleDatagram()
{
    std::vector<uint8_t> buffer(65536);
    for (;;) {
        sockaddr_storage from{};
        socklen_t fromLength = sizeof from;
        // With MSG_TRUNC the result is the datagram's real length even if it did not fit, which is
        // how the next test spots and skips a cut one.
        const ssize_t got = ::recvfrom(m_sock, buffer.data(), buffer.size(), MSG_TRUNC,
                                       reinterpret_cast<sockaddr *>(&from), &fromLength);
        if (got < 0)
            return;
        if (size_t(got) > buffer.size())
            continue;
        // Only the meter bridge that the simulator reports to may switch it.
        if (!orvane::sameHost(reinterpret_cast<const sockaddr *>(&from),
                              reinterpret_cast<const sockaddr *>(&m_peer.address))) {
            log("ignored a datagram from another host");
            continue;
        }
        orvane::wire::Message message;
        // The reads from the payload below have no length checks of their own; they rely on decode
        // having applied the minimum for the command.
        const auto status = orvane::wire::decode(buffer.data(), size_t(got), &message,
                                                 orvane::wire::commandMinimumPayload);
        if (status != orvane::wire::Status::Ok) {
            log(std::string("ignored a ") + orvane::wire::statusText(status));
            continue;
        }
        const uint8_t *p = message.payload;
        std::lock_guard<std::mutex> lock(m_mutex);
        switch (message.code) {
        case ORVANE_CMD_REQUEST: {
            // A request for the levels repeats the last ones stored and does not advance the
            // motion. Codes the console does not have get no answer.
            const uint32_t code = orvane::wire::readU32(p + ORVANE_REQUEST_CODE_OFFSET);
            log("request " + std::to_string(code));
            if (ConsoleState::isMessageCode(code))
                sendMessage(code);
            break;
        }
        case ORVANE_CMD_REMOTE_ON: {
            // The cast makes 0xffffffff into -1, which remoteOn then refuses as out of range.
            const auto module = int32_t(orvane::wire::readU32(p + ORVANE_REMOTE_ON_MODULE_OFFSET));
            log("remote on " + std::to_string(module));
            remoteOn(module, int32_t(orvane::wire::readU32(p + ORVANE_REMOTE_ON_ACTION_OFFSET)));
            break;
        }
        case ORVANE_CMD_REMOTE_NON_STOP:
            log("remote non-stop");
            remoteNonStop(int32_t(orvane::wire::readU32(p + ORVANE_REMOTE_NON_STOP_ACTION_OFFSET)));
            break;
        default:
            log("ignored command code " + std::to_string(message.code));
            break;
        }
    }
}

// Looks the handler up by using the kind as an index, so table and enum must stay in step; the
// assertions below turn a missing or misplaced entry into a compile error. The handlers index
// state arrays and c.values without checks, so the command must come with valid indexes and enough
// values. Commands that change the console's state send the matching message straight away.
void Simulator::execute(const Command &c)
{
    using Run = void (*)(Simulator &, const Command &);
    // What each kind of command does, in the order of Command::Kind; each
    // runs with the state locked.
    static constexpr struct
    {
        Command::Kind kind;
        Run run;
    } handlers[] = {
        {Command::Sleep, [](Simulator &, const Command &) {}}, // paced by runInput
        {Command::SetSignal,
         [](Simulator &s, const Command &c) {
             s.m_state.signal[c.index] = c.values[0];
             s.sendMessage(ConsoleState::signalCode(Signal(c.index)));
         }},
        {Command::ModuleOn,
         [](Simulator &s, const Command &c) {
             s.m_state.moduleOn[c.index] = c.values[0];
             s.sendMessage(ORVANE_MSG_MODULE_ON);
             if (s.m_state.updateMicOn())
                 s.sendMessage(ORVANE_MSG_MIC_ON);
         }},
        {Command::ModuleAlt,
         [](Simulator &s, const Command &c) {
             s.m_state.moduleAlt[c.index] = c.values[0];
             s.sendMessage(ORVANE_MSG_MODULE_ALT);
         }},
        {Command::ModuleVoicetrack,
         [](Simulator &s, const Command &c) {
             s.m_state.moduleVoicetrack[c.index] = c.values[0];
             s.sendMessage(ORVANE_MSG_VOICETRACK);
         }},
        {Command::ModuleColour,
         [](Simulator &s, const Command &c) {
             for (int i = 0; i < 3; ++i)
                 s.m_state.moduleColor[c.index][i] = c.values[i];
             s.sendMessage(ORVANE_MSG_MODULE_COLOURS);
         }},
        {Command::Source,
         [](Simulator &s, const Command &c) {
             s.m_state.sourceType[c.index] = c.values[0];
             s.sendMessage(ORVANE_MSG_SOURCE_TYPES);
         }},
        {Command::SilenceConfig,
         [](Simulator &s, const Command &c) {
             s.m_state.silenceThreshold = int8_t(c.values[0]);
             s.m_state.silenceChannel = c.values[1];
             s.m_state.silenceEnabled = c.values[2];
             s.sendMessage(ORVANE_MSG_SILENCE_CONFIG);
         }},
        {Command::LevelsStop, [](Simulator &s, const Command &) { s.m_reporting.store(false); }},
        {Command::LevelsStart,
         [](Simulator &s, const Command &) {
             // exchange tells whether reporting was off. A start while it is already on leaves the
             // schedule alone; otherwise the next report is due at once.
             if (!s.m_reporting.exchange(true))
                 s.m_nextReport = Clock::now();
         }},
        {Command::LevelsFixed,
         [](Simulator &s, const Command &c) { s.m_motion.setFixed(c.levels); }},
        {Command::SetMotion, [](Simulator &s, const Command &c) { s.m_motion.setKind(c.motion); }},
        {Command::Send,
         [](Simulator &s, const Command &c) {
             // Takes fresh levels with a step of zero, so an extra message does not move the
             // motion's clock forward.
             if (c.code == ORVANE_MSG_LEVELS)
                 s.m_state.levels = s.m_motion.next(0);
             s.sendMessage(c.code);
         }},
        {Command::Raw, [](Simulator &s, const Command &c) { s.sendDatagram(c.bytes); }},
        {Command::Malformed, [](Simulator &s, const Command &c) { s.sendMalformed(c); }},
        {Command::State,
         [](Simulator &s, const Command &) { std::cout << s.m_state.describe() << std::flush; }},
        {Command::Help,
         [](Simulator &, const Command &) { std::cout << commandHelp() << std::flush; }},
        {Command::Quit, [](Simulator &s, const Command &) { s.m_quit = true; }},
    };
    static_assert(std::size(handlers) == Command::KindCount, "a handler for every command");
    static_assert(
        [] {
            for (size_t i = 0; i < std::size(handlers); ++i)
                if (handlers[i].kind != Command::Kind(i))
                    return false;
            return true;
        }(),
        "handlers in the order of Command::Kind");

    std::lock_guard<std::mutex> lock(m_mutex);
    handlers[c.kind].run(*this, c);
}

// Builds a correct datagram first and then damages one aspect of it, so the receiver is tested on
// that fault alone. The caller holds m_mutex.
void Simulator::sendMalformed(const Command &c)
{
    const std::vector<uint8_t> payload = m_state.payload(c.code);
    std::vector<uint8_t> d = orvane::wire::encode(c.code, payload.data(), payload.size());
    switch (c.breakage) {
    case Command::BadMagic:
        // Flipping all the bits guarantees that the byte differs from the right one.
        d[orvane::wire::MagicOffset] ^= 0xff;
        break;
    case Command::BadVersion:
        orvane::wire::writeU16(d.data() + orvane::wire::VersionOffset, orvane::wire::Version + 1);
        break;
    case Command::BadLength:
        // The header claims one byte more than follows.
        orvane::wire::writeU32(d.data() + orvane::wire::LengthOffset, uint32_t(payload.size() + 1));
        break;
    case Command::ShortPayload: {
        // Here header and data agree, but the payload is one byte below the minimum for its code:
        // a minimum of 4 gives 3 bytes and a length field of 3. The code must have a minimum of at
        // least 1.
        const size_t length = orvane::wire::consoleMinimumPayload(c.code) - 1;
        d.resize(orvane::wire::HeaderSize + length);
        orvane::wire::writeU32(d.data() + orvane::wire::LengthOffset, uint32_t(length));
        break;
    }
    case Command::Truncated:
        // Cut inside the length field.
        d.resize(orvane::wire::LengthOffset);
        break;
    }
    sendDatagram(d);
}

// Runs queued commands until the queue is empty, a sleep is met or quit is set; commands behind a
// quit are not run. A sleep of 500 ms sets resumeAt to now + 500 ms and leaves the rest queued, so
// the loop goes on serving the network meanwhile. Script and standard input each have their own
// queue and resume time, so a sleep in one does not hold up the other.
void Simulator::runInput(Input &input, Clock::time_point now)
{
    while (!input.queue.empty() && now >= input.resumeAt && !m_quit) {
        const Command c = input.queue.front().second;
        input.queue.pop_front();
        if (c.kind == Command::Sleep) {
            input.resumeAt = now + std::chrono::milliseconds(c.milliseconds);
            return;
        }
        execute(c);
    }
}

// Reads once per poll, because a second read could block on a terminal or pipe. Text is collected
// in m_inputBuffer until a newline arrives, so a command split over two reads is still parsed
// whole.
void Simulator::readInput(int fd)
{
    char chunk[4096];
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0) {
        if (errno == EAGAIN || errno == EINTR)
            return;
    }
    // End of input, or an error other than the two above, closes the input for good. A last line
    // without a newline gets one added, so it still runs.
    if (got <= 0) {
        m_inputOpen = false;
        if (!m_inputBuffer.empty())
            m_inputBuffer += '\n';
    } else {
        m_inputBuffer.append(chunk, size_t(got));
    }
    size_t newline;
    while ((newline = m_inputBuffer.find('\n')) != std::string::npos) {
        const std::string line = m_inputBuffer.substr(0, newline);
        m_inputBuffer.erase(0, newline + 1);
        ++m_inputLine;
        Command c;
        std::string error;
        switch (parseCommand(line, &c, &error)) {
        case ParseResult::Ok:
            m_stdin.queue.emplace_back(m_inputLine, c);
            break;
        case ParseResult::Error:
            // Interactive input: a typo must not stop the console.
            std::cerr << "console-sim: input line " << m_inputLine << ": " << error << std::endl;
            break;
        case ParseResult::Empty:
            break;
        }
    }
    // A line without end that could never be a command is not kept forever.
    if (m_inputBuffer.size() > 1 << 20)
        m_inputBuffer.clear();
}

// One thread does all the work: each pass runs due commands, sends a due report, then waits in
// poll for a datagram, a wake-up, input or the next deadline. It returns after stop(), a quit
// command, a poll failure or, with exitOnEof, once all input is used up.
void Simulator::run(int inputFd, std::vector<std::pair<int, Command>> script)
{
    const Clock::time_point start = Clock::now();
    m_script.queue.assign(script.begin(), script.end());
    m_script.resumeAt = m_stdin.resumeAt = start;
    m_nextReport = m_lastReport = start;
    m_inputOpen = inputFd >= 0;
    // A rate of 25 gives 40000 microseconds. The lower bound of 1 prevents a division by zero.
    const auto period = std::chrono::microseconds(1000000 / std::max(1, m_options.rate));

    while (!m_stop.load() && !m_quit) {
        Clock::time_point now = Clock::now();
        // The script goes before standard input, so its opening commands take effect ahead of
        // anything typed.
        runInput(m_script, now);
        runInput(m_stdin, now);
        // Checked again here so that no level report follows a quit command.
        if (m_quit)
            break;
        if (m_options.exitOnEof && !m_inputOpen && m_stdin.queue.empty() &&
            m_script.queue.empty() && now >= m_stdin.resumeAt && now >= m_script.resumeAt)
            break;
        if (m_reporting.load() && now >= m_nextReport) {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                sendLevels(now);
            }
            // Counting from the planned time, not from now, keeps small delays from adding up: a
            // report sent 2 ms late is still followed by one on the original 40 ms grid.
            m_nextReport += period;
            // After a stall, do not burst to catch up.
            if (m_nextReport < now)
                m_nextReport = now + period;
        }

        // The wait is at most one second, and shorter when a report or the end of a sleep is due
        // sooner.
        Clock::time_point wakeAt = now + std::chrono::seconds(1);
        if (m_reporting.load())
            wakeAt = std::min(wakeAt, m_nextReport);
        // A sleep that ends the input still holds an --exit-on-eof stop back.
        if (m_script.resumeAt > now || !m_script.queue.empty())
            wakeAt = std::min(wakeAt, m_script.resumeAt);
        if (m_stdin.resumeAt > now || !m_stdin.queue.empty())
            wakeAt = std::min(wakeAt, m_stdin.resumeAt);
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(wakeAt - now);
        // The cast drops fractions, so a millisecond is added: 39.6 ms becomes 39 and then 40.
        // Without it poll would return just before the deadline and the loop would spin with a
        // timeout of 0. A deadline already past gives 0.
        const int timeout = int(std::max<long long>(0, wait.count() + (wakeAt > now ? 1 : 0)));

        // poll skips an entry whose descriptor is -1, so closed input stays out. Left in, an input
        // at its end would report ready on every pass.
        pollfd fds[3] = {{m_sock, POLLIN, 0}, {m_wake, POLLIN, 0}, {-1, POLLIN, 0}};
        if (m_inputOpen)
            fds[2].fd = inputFd;
        if (::poll(fds, 3, timeout) < 0) {
            // A signal interrupted the wait; going back to the top checks the stop flag.
            if (errno == EINTR)
                continue;
            std::cerr << "console-sim: poll failed: " << std::strerror(errno) << std::endl;
            break;
        }
        if (fds[1].revents) {
            uint64_t count;
            // A single read resets the counter however many wake-ups were written. It comes before
            // the swap, so a command posted in between leaves a new wake-up behind and is not
            // missed.
            ssize_t ignored = ::read(m_wake, &count, sizeof count);
            (void)ignored;
            std::deque<Command> posted;
            {
                std::lock_guard<std::mutex> lock(m_postedMutex);
                posted.swap(m_posted);
            }
            // Posted commands join the standard input queue under line number 0, so they run in
            // order behind what is waiting there and are held back by its sleeps. The swap above
            // keeps the lock short.
            for (const Command &c : posted)
                m_stdin.queue.emplace_back(0, c);
        }
        if (fds[0].revents)
            handleDatagram();
        if (fds[2].revents)
            readInput(inputFd);
    }
}

} // namespace ConsoleSim
