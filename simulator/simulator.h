// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The console's end of the link: receives the meter bridge's commands, holds
// the console state, reports levels and runs commands from its inputs.

#include "address.h"
#include "commands.h"
#include "consolestate.h"
#include "motion.h"
#include "orvane_protocol.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace ConsoleSim {

struct Options
{
    std::string host = ORVANE_DEFAULT_HOST;
    uint16_t listenPort = ORVANE_DEFAULT_SEND_PORT;
    uint16_t sendPort = ORVANE_DEFAULT_RECV_PORT;
    int rate = 25;
    Motion::Kind motion = Motion::Programme;
    unsigned seed = 0; // 0: a different programme every run
    bool exitOnEof = false;
    bool verbose = false;
};

class Simulator
{
public:
    using Clock = std::chrono::steady_clock;

    explicit Simulator(const Options &options);
    ~Simulator();
    Simulator(const Simulator &) = delete;
    Simulator &operator=(const Simulator &) = delete;

    // Resolves the meter bridge's host and binds the listening port.
    bool open(std::string *error);
    uint16_t listenPort() const;
    std::string describe() const;

    // Runs until stop(), a quit command or, with exitOnEof, the end of the
    // input. inputFd may be -1. Script commands come with their line numbers.
    void run(int inputFd, std::vector<std::pair<int, Command>> script = {});

    // Safe from any thread and from a signal handler.
    void stop();
    // Runs a command on the simulator's thread, as if typed (thread-safe).
    void post(const Command &command);

    ConsoleState state() const;
    bool reportsRunning() const { return m_reporting.load(); }

private:
    struct Input
    {
        std::deque<std::pair<int, Command>> queue;
        Clock::time_point resumeAt;
    };

    void execute(const Command &command);
    void sendMalformed(const Command &command);
    void runInput(Input &input, Clock::time_point now);
    void handleDatagram();
    void readInput(int fd);
    void sendMessage(uint32_t code);
    void sendDatagram(const std::vector<uint8_t> &datagram);
    void sendLevels(Clock::time_point now);
    void remoteOn(int32_t module, int32_t action);
    void remoteNonStop(int32_t action);
    void log(const std::string &line);

    Options m_options;
    orvane::Endpoint m_peer;
    int m_sock = -1;
    int m_wake = -1;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_reporting{true};
    bool m_quit = false;

    mutable std::mutex m_mutex; // the state, for readers on other threads
    ConsoleState m_state;
    Motion m_motion;
    Clock::time_point m_nextReport;
    Clock::time_point m_lastReport;

    std::mutex m_postedMutex;
    std::deque<Command> m_posted;

    Input m_script;
    Input m_stdin;
    std::string m_inputBuffer;
    int m_inputLine = 0;
    bool m_inputOpen = false;
};

// One step of a toggle-capable remote action on a flag: 0 clears, 1 sets, 2
// toggles; false for any other action.
bool applyAction(int32_t action, int32_t *flag);

} // namespace ConsoleSim
