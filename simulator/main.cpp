// SPDX-License-Identifier: GPL-3.0-or-later
// console-sim: plays the console's end of the link for the meter bridge.
#include "commands.h"
#include "orvane_protocol.h"
#include "simulator.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

namespace {

// The signal handler has no argument to carry an object, so it finds the simulator here. It is
// null whenever no simulator is ready to be stopped.
ConsoleSim::Simulator *running = nullptr;

// Only passes the request on: stop() sets a flag and writes to a descriptor, and the loop in run()
// does the actual ending.
void onSignal(int)
{
    if (running)
        running->stop();
}

// Returns a string rather than a literal because the port defaults are numbers converted at run
// time. The default host is joined in by literal concatenation, so it has to stay a string literal
// macro.
std::string usage()
{
    return "Usage: console-sim [OPTION]...\n"
           "Simulates the broadcast console for the Talvix Meters meter bridge: answers its\n"
           "requests and remote commands over UDP, reports levels and sends every change of\n"
           "the console state that a command on standard input or in a script makes.\n"
           "\n"
           "Options (VALUE may also follow an '='):\n"
           "  --host HOST          the meter bridge's host, a name or a numeric IPv4 or IPv6\n"
           "                       address (default " ORVANE_DEFAULT_HOST
           "); only it may send commands\n"
           "  --listen-port PORT   the console's port, where the meter bridge sends to\n"
           "                       (default " +
           std::to_string(ORVANE_DEFAULT_SEND_PORT) +
           ")\n"
           "  --send-port PORT     the meter bridge's receive port (default " +
           std::to_string(ORVANE_DEFAULT_RECV_PORT) +
           ")\n"
           "  --rate N             level reports per second, 1 to 1000 (default 25)\n"
           "  --motion KIND        level motion: programme (lively programme material, the\n"
           "                       default), tone (steady line-up tone at -9 dB), silence (the\n"
           "                       meters' floor, -50 dB), sweep (a slow sweep from -50 to +5 dB\n"
           "                       and back every 20 s)\n"
           "  --script FILE        run the commands of FILE, one per line, at start; a bad line\n"
           "                       stops the simulator before it starts, naming the line\n"
           "  --seed N             repeatable programme motion (default: new every run)\n"
           "  --exit-on-eof        stop when standard input ends and the script is done\n"
           "                       (by default the simulator keeps running, as in the background)\n"
           "  --verbose            log every command received from the meter bridge on stderr\n"
           "  --help               show this text and exit\n"
           "\n"
           "The simulator stops on SIGINT, SIGTERM or the quit command. A bad command on\n"
           "standard input is reported and skipped. Exit status: 0 after a stop, 1 when the\n"
           "host does not resolve or the port cannot be bound, 2 for a bad option or script.\n"
           "\n";
}

// Gives back the exit status for a bad option, so main can report and leave in one return
// statement.
int usageError(const std::string &message)
{
    std::cerr << "console-sim: " << message << " (see --help)" << std::endl;
    return 2;
}

// Accepts 0 to 65535 and writes the port only on success. Port 0 is allowed; for listening, the
// system then picks a free port, which Simulator::listenPort reads back.
bool toPort(const std::string &text, uint16_t *port)
{
    char *end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old error would
    // otherwise reject a good number.
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 10);
    // The empty text needs its own test, because strtol then stops at the terminator just as it
    // does after a good number. Trailing characters, as in "80x", leave end on the x and fail.
    if (text.empty() || errno || *end || v < 0 || v > 65535)
        return false;
    *port = uint16_t(v);
    return true;
}

// Keeps going after a bad line so that one run reports all of them, then returns false. Each
// command is stored with its line number, and out may hold the good lines even on failure, so the
// caller must drop it then.
bool loadScript(const std::string &path, std::vector<std::pair<int, ConsoleSim::Command>> *out)
{
    std::ifstream in(path);
    if (!in) {
        std::cerr << "console-sim: cannot read script '" << path << "': " << std::strerror(errno)
                  << std::endl;
        return false;
    }
    std::string line;
    bool ok = true;
    // The number also advances on blank and comment lines, so it matches the line in an editor.
    for (int number = 1; std::getline(in, line); ++number) {
        ConsoleSim::Command c;
        std::string error;
        switch (ConsoleSim::parseCommand(line, &c, &error)) {
        case ConsoleSim::ParseResult::Ok:
            out->emplace_back(number, c);
            break;
        case ConsoleSim::ParseResult::Error:
            std::cerr << "console-sim: " << path << " line " << number << ": " << error
                      << std::endl;
            ok = false;
            break;
        case ConsoleSim::ParseResult::Empty:
            break;
        }
    }
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    ConsoleSim::Options options;
    std::string scriptPath;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        bool hasValue = false;
        const size_t equals = arg.find('=');
        // Splits at the first '=' only, so "--script=a=b" names the file "a=b".
        if (arg.rfind("--", 0) == 0 && equals != std::string::npos) {
            value = arg.substr(equals + 1);
            arg = arg.substr(0, equals);
            hasValue = true;
        }
        // Fetches the option's value when a branch asks for it: the text after '=' if there was
        // one, even if empty, otherwise the next argument, which is then skipped by the loop. An
        // option without a value must not call it, or it would swallow the following argument.
        auto needValue = [&]() {
            if (hasValue)
                return true;
            if (i + 1 >= argc)
                return false;
            value = argv[++i];
            return true;
        };
        if (arg == "--help") {
            std::cout << usage() << ConsoleSim::commandHelp();
            // Acts as soon as it is reached, so later arguments are not looked at.
            return 0;
        } else if (arg == "--exit-on-eof" && !hasValue) {
            options.exitOnEof = true;
        } else if (arg == "--verbose" && !hasValue) {
            options.verbose = true;
        } else if (arg == "--host") {
            if (!needValue() || value.empty())
                return usageError("--host needs a host name or address");
            options.host = value;
        } else if (arg == "--listen-port" || arg == "--send-port") {
            uint16_t port;
            if (!needValue() || !toPort(value, &port))
                return usageError(arg + " needs a port from 0 to 65535");
            (arg == "--listen-port" ? options.listenPort : options.sendPort) = port;
        } else if (arg == "--rate") {
            // A null end marks that no value was given at all, since strtol was never called; the
            // test below relies on this before it dereferences end.
            char *end = nullptr;
            long rate = 0;
            if (needValue())
                rate = std::strtol(value.c_str(), &end, 10);
            if (!end || *end || value.empty() || rate < 1 || rate > 1000)
                return usageError("--rate needs a number of level reports per second from 1 "
                                  "to 1000");
            options.rate = int(rate);
        } else if (arg == "--motion") {
            if (!needValue() || !ConsoleSim::Motion::parseKind(value, &options.motion))
                return usageError("--motion needs one of programme, tone, silence, sweep");
        } else if (arg == "--seed") {
            char *end = nullptr;
            unsigned long seed = 0;
            if (needValue())
                seed = std::strtoul(value.c_str(), &end, 10);
            if (!end || *end || value.empty())
                return usageError("--seed needs a number");
            options.seed = unsigned(seed);
        } else if (arg == "--script") {
            if (!needValue() || value.empty())
                return usageError("--script needs a file");
            scriptPath = value;
        } else {
            return usageError("unknown option '" + std::string(argv[i]) + "'");
        }
    }

    std::vector<std::pair<int, ConsoleSim::Command>> script;
    // The whole script is parsed before a socket exists, so a bad line ends the program with
    // nothing bound and nothing sent.
    if (!scriptPath.empty() && !loadScript(scriptPath, &script))
        return 2;

    ConsoleSim::Simulator simulator(options);
    std::string error;
    if (!simulator.open(&error)) {
        std::cerr << "console-sim: " << error << std::endl;
        return 1;
    }
    // Set before the handlers are installed, so a signal that arrives right after finds the
    // simulator. By now open() has succeeded and the descriptor that stop() writes to exists.
    running = &simulator;
    struct sigaction action
    {
    };
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // Writing to a closed output pipe then fails with an error instead of killing the process.
    signal(SIGPIPE, SIG_IGN);

    // Has to follow open(), since the text includes the port actually bound.
    std::cerr << "console-sim: " << simulator.describe() << std::endl;
    simulator.run(STDIN_FILENO, std::move(script));
    // Cleared before the simulator goes out of scope, because the handlers stay installed and a
    // late signal must not reach a destroyed object.
    running = nullptr;
    return 0;
}
