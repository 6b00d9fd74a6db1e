// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "commands.h"
#include "simulator.h"

#include <string>
#include <thread>

// The console simulator run in-process on a thread of its own, for tests
// that need a real console at the other end of a UDP link. It stops and
// joins its thread when it goes.
class SimulatedConsole
{
public:
    // Listens on listenPort (0: any free port) and reports to sendPort on
    // host; seed fixes the programme the levels follow.
    SimulatedConsole(const std::string &host, uint16_t listenPort, uint16_t sendPort, int rate = 25,
                     unsigned seed = 1)
        : m_simulator(options(host, listenPort, sendPort, rate, seed))
    {
    }
    ~SimulatedConsole() { stop(); }
    SimulatedConsole(const SimulatedConsole &) = delete;
    SimulatedConsole &operator=(const SimulatedConsole &) = delete;

    bool start(std::string *error = nullptr)
    {
        std::string ignored;
        if (!m_simulator.open(error ? error : &ignored))
            return false;
        m_thread = std::thread([this] { m_simulator.run(-1); });
        return true;
    }

    void stop()
    {
        if (!m_thread.joinable())
            return;
        m_simulator.stop();
        m_thread.join();
    }

    // A line of the simulator's command language, run on its thread.
    bool command(const std::string &line)
    {
        ConsoleSim::Command c;
        std::string error;
        if (ConsoleSim::parseCommand(line, &c, &error) != ConsoleSim::ParseResult::Ok)
            return false;
        m_simulator.post(c);
        return true;
    }

    ConsoleSim::ConsoleState state() const { return m_simulator.state(); }
    ConsoleSim::Simulator &sim() { return m_simulator; }

private:
    static ConsoleSim::Options options(const std::string &host, uint16_t listenPort,
                                       uint16_t sendPort, int rate, unsigned seed)
    {
        ConsoleSim::Options o;
        o.host = host;
        o.listenPort = listenPort;
        o.sendPort = sendPort;
        o.rate = rate;
        o.seed = seed;
        return o;
    }

    ConsoleSim::Simulator m_simulator;
    std::thread m_thread;
};
