// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands.h"

#include "wire.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace ConsoleSim {

namespace {

// Parses one line of the simulator's command language into a Command and supplies the help text.
// parseCommand splits the line at white space; parseWords looks the first word up in the verbs
// table and hands the rest to that verb's parser. The parsers check the words with the small
// converters and fill the Command, whose kind tells which of its other fields count. A parser that
// fails without a message of its own makes parseWords build one from the table. Nothing is carried
// out here.
bool toInt(const std::string &text, long long low, long long high, long long *value)
{
    // Without this an empty text would pass as 0, since end would already point at the terminating
    // zero.
    if (text.empty())
        return false;
    // strtoll reports overflow through errno but does not reset it on success, so an old error
    // would be taken for a new one.
    errno = 0;
    char *end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    // Trailing text is refused through *end: "12x" stops at the x, and "abc" stops at its own
    // start. *value is written only on success.
    if (errno || *end || v < low || v > high)
        return false;
    *value = v;
    return true;
}

bool toDouble(const std::string &text, double *value)
{
    if (text.empty())
        return false;
    errno = 0;
    char *end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // strtod also reads "inf" and "nan", which isfinite turns away; a number too large, such as
    // 1e999, sets errno.
    if (errno || *end || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

bool toInt32(const std::string &text, int32_t *value)
{
    // Read in a wider type first, so that 2147483648 is refused instead of being cut to 32 bits.
    long long v;
    if (!toInt(text, INT32_MIN, INT32_MAX, &v))
        return false;
    *value = int32_t(v);
    return true;
}

bool toColour(const std::string &text, int32_t *value)
{
    // The words are shorthand for the codes; any other 32-bit integer is taken as given, so codes
    // without a word can be sent too.
    if (text == "red")
        *value = 1;
    else if (text == "green")
        *value = 2;
    else if (text == "grey" || text == "gray")
        *value = 0;
    else
        return toInt32(text, value);
    return true;
}

// Returns -1 for any other character, which parseRaw tests before it joins two digits.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// parseSignal's error message and commandHelp list these names separately, so a new row has to be
// added there as well.
const struct
{
    const char *name;
    Signal signal;
} signalNames[] = {{"onair1", OnAir1}, {"onair2", OnAir2},        {"nonstop", NonStop},
                   {"mic", MicOn},     {"silence", SilenceAlarm}, {"crmmute", CrmMute},
                   {"phone", TelRing}};

using Words = std::vector<std::string>;

// Always returns false, so that a parser can leave its message and give up in one statement. A
// null error is allowed.
bool fail(std::string *error, const std::string &message)
{
    if (error)
        *error = message;
    return false;
}

// Each parser gets the words after the verb. It returns false with error left
// empty when the words do not fit the verb's syntax, so that the caller
// answers with the verb's usage; with a message of its own otherwise.

bool parseSleep(const Words &w, Command *c, std::string *)
{
    long long n;
    // The limit is one hour, which also keeps the cast to int below exact.
    if (w.size() != 1 || !toInt(w[0], 0, 3600 * 1000, &n))
        return false;
    c->kind = Command::Sleep;
    c->milliseconds = int(n);
    return true;
}

bool parseSignal(const Words &w, Command *c, std::string *error)
{
    if (w.size() != 2)
        return false;
    const auto named = std::find_if(std::begin(signalNames), std::end(signalNames),
                                    [&w](const auto &s) { return w[0] == s.name; });
    if (named == std::end(signalNames))
        return fail(error, "unknown signal '" + w[0] +
                               "' (onair1, onair2, nonstop, mic, silence, crmmute, phone)");
    // For a signal the index is the Signal value, not the row in signalNames.
    c->index = named->signal;
    c->values.resize(1);
    if (!toInt32(w[1], &c->values[0]))
        return fail(error, "signal value '" + w[1] + "' is not a 32-bit integer");
    c->kind = Command::SetSignal;
    return true;
}

bool parseModule(const Words &w, Command *c, std::string *error)
{
    static const struct
    {
        const char *name;
        Command::Kind kind;
    } properties[] = {{"on", Command::ModuleOn},
                      {"alt", Command::ModuleAlt},
                      {"voicetrack", Command::ModuleVoicetrack}};

    long long n;
    // Too few words for either form get the general usage from the verbs table; the failures after
    // this carry their own message.
    if (w.size() < 3)
        return false;
    if (!toInt(w[0], 1, ModuleCount, &n))
        return fail(error, "module number '" + w[0] + "' is not from 1 to 8");
    // Modules count from 1 in the command and from 0 in the index: module 8 becomes 7.
    c->index = int(n - 1);
    const std::string &what = w[1];
    // Handled apart from the properties table because it takes three values. "module 3 colour red
    // green 0" gives index 2 and values {1, 2, 0}, for on, on in the second state, and off.
    if (what == "colour" || what == "color") {
        if (w.size() != 5)
            return fail(error, "usage: module N colour ON ALT OFF");
        c->values.resize(3);
        for (int i = 0; i < 3; ++i)
            if (!toColour(w[2 + i], &c->values[i]))
                return fail(error,
                            "colour '" + w[2 + i] + "' is neither red, green, grey nor an integer");
        c->kind = Command::ModuleColour;
        return true;
    }
    if (w.size() != 3)
        return fail(error, "usage: module N " + what + " VALUE");
    c->values.resize(1);
    // The value is checked before the property's name, so a command with both wrong is answered
    // with the message about the value.
    if (!toInt32(w[2], &c->values[0]))
        return fail(error, "module value '" + w[2] + "' is not a 32-bit integer");
    for (const auto &property : properties) {
        if (what == property.name) {
            c->kind = property.kind;
            return true;
        }
    }
    return fail(error, "unknown module property '" + what + "' (on, alt, voicetrack, colour)");
}

bool parseSource(const Words &w, Command *c, std::string *error)
{
    long long n;
    if (w.size() != 2)
        return false;
    // Fewer sources than modules exist: "source 7" is refused although "module 7" is accepted.
    if (!toInt(w[0], 1, SourceCount, &n))
        return fail(error, "source number '" + w[0] + "' is not from 1 to 6");
    c->values.resize(1);
    if (!toInt32(w[1], &c->values[0]))
        return fail(error, "source flag '" + w[1] + "' is not a 32-bit integer");
    c->index = int(n - 1);
    c->kind = Command::Source;
    return true;
}

bool parseSilence(const Words &w, Command *c, std::string *)
{
    long long n;
    c->values.resize(3);
    // values keeps the order of the words: threshold, channel, enabled. Only the threshold is held
    // to a signed byte, so -129 is answered with the usage while the other two may be any 32-bit
    // integer.
    if (w.size() != 3 || !toInt(w[0], INT8_MIN, INT8_MAX, &n) || !toInt32(w[1], &c->values[1]) ||
        !toInt32(w[2], &c->values[2]))
        return false;
    c->values[0] = int32_t(n);
    c->kind = Command::SilenceConfig;
    return true;
}

bool parseLevels(const Words &w, Command *c, std::string *)
{
    if (w.size() == 1 && w[0] == "stop") {
        c->kind = Command::LevelsStop;
        return true;
    }
    if (w.size() == 1 && w[0] == "start") {
        c->kind = Command::LevelsStart;
        return true;
    }
    // Read into a local array first, so that c->levels is set only when all four numbers are good.
    double v[4];
    if (w.size() != 4)
        return false;
    for (int i = 0; i < 4; ++i)
        if (!toDouble(w[i], &v[i]))
            return false;
    c->levels = Levels{v[0], v[1], v[2], v[3]};
    c->kind = Command::LevelsFixed;
    return true;
}

bool parseMotion(const Words &w, Command *c, std::string *)
{
    // Motion::parseKind decides which kinds exist; the usage text in verbs names them separately.
    if (w.size() != 1 || !Motion::parseKind(w[0], &c->motion))
        return false;
    c->kind = Command::SetMotion;
    return true;
}

bool parseSend(const Words &w, Command *c, std::string *)
{
    long long n;
    // Any 32-bit code is accepted, known to the console or not, unlike the code given to
    // malformed.
    if (w.size() != 1 || !toInt(w[0], 0, UINT32_MAX, &n))
        return false;
    c->code = uint32_t(n);
    c->kind = Command::Send;
    return true;
}

bool parseRaw(const Words &w, Command *c, std::string *error)
{
    std::string hex;
    // Joined before the digits are paired, so blanks may fall anywhere: "0 1a b" is read as the
    // bytes 01 and ab.
    for (const std::string &word : w)
        hex += word;
    // Two digits make one byte, hence the halved size against the datagram's limit. Empty, odd or
    // overlong input gets the usage.
    if (hex.empty() || hex.size() % 2 || hex.size() / 2 > orvane::wire::MaxDatagram)
        return false;
    c->bytes.clear();
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int hi = hexDigit(hex[i]), lo = hexDigit(hex[i + 1]);
        if (hi < 0 || lo < 0)
            return fail(error, "raw: '" + hex.substr(i, 2) + "' is not a hex byte");
        // The first digit is the high half: "1f" gives 1 << 4 | 15, which is 31.
        c->bytes.push_back(uint8_t(hi << 4 | lo));
    }
    c->kind = Command::Raw;
    return true;
}

bool parseMalformed(const Words &w, Command *c, std::string *error)
{
    static const struct
    {
        const char *name;
        Command::Breakage breakage;
    } kinds[] = {{"magic", Command::BadMagic},
                 {"version", Command::BadVersion},
                 {"length", Command::BadLength},
                 {"short", Command::ShortPayload},
                 {"truncated", Command::Truncated}};

    if (w.empty() || w.size() > 2)
        return false;
    const auto kind = std::find_if(std::begin(kinds), std::end(kinds),
                                   [&w](const auto &k) { return w[0] == k.name; });
    // The error stays empty here, so the caller's usage text lists the kinds.
    if (kind == std::end(kinds))
        return false;
    c->breakage = kind->breakage;
    // Used when no code is given; a second word replaces it below.
    c->code = ORVANE_MSG_MODULE_ON;
    if (w.size() == 2) {
        long long n;
        // toInt must come first: it sets n only on success, and its range makes the cast to
        // uint32_t exact.
        if (!toInt(w[1], 0, UINT32_MAX, &n) || !ConsoleState::isMessageCode(uint32_t(n)))
            return fail(error, "malformed: '" + w[1] + "' is not a console message code");
        c->code = uint32_t(n);
    }
    c->kind = Command::Malformed;
    return true;
}

// The kind is a template argument because the verbs table holds plain function pointers, which
// cannot carry a value of their own.
template <Command::Kind kind> bool parseBare(const Words &w, Command *c, std::string *)
{
    if (!w.empty())
        return false;
    c->kind = kind;
    return true;
}

// The command language: each verb with the syntax of its arguments (empty for
// a verb that takes none) and its parser.
const struct
{
    const char *name;
    // Printed right after the verb in the usage line, which is why a second form within the text
    // repeats the verb, as in "stop | levels start".
    const char *arguments;
    bool (*parse)(const Words &, Command *, std::string *);
} verbs[] = {
    {"sleep", "MILLISECONDS (0 to 3600000)", parseSleep},
    {"signal", "NAME VALUE", parseSignal},
    {"module", "N on|alt|voicetrack VALUE, or module N colour ON ALT OFF (N from 1 to 8)",
     parseModule},
    {"source", "N FLAG (N from 1 to 6, FLAG an integer)", parseSource},
    {"silence", "THRESHOLD_DB CHANNEL ENABLED (threshold from -128 to 127)", parseSilence},
    {"levels", "stop | levels start | levels PROG_L PROG_R CRM_L CRM_R (dB)", parseLevels},
    {"motion", "programme|tone|silence|sweep", parseMotion},
    {"send", "CODE (a 32-bit message code)", parseSend},
    {"raw", "HEXBYTES (an even number of hex digits, spaces allowed between bytes)", parseRaw},
    {"malformed", "magic|version|length|short|truncated [CODE]", parseMalformed},
    {"state", "", parseBare<Command::State>},
    {"help", "", parseBare<Command::Help>},
    {"quit", "", parseBare<Command::Quit>},
};

// Needs at least one word; parseCommand returns before this for a blank line.
bool parseWords(const Words &w, Command *c, std::string *error)
{
    const std::string &name = w[0];
    for (const auto &verb : verbs) {
        if (name != verb.name)
            continue;
        // Kept apart from error, which may be null or hold older text: only an empty why shows
        // that the parser left no message.
        std::string why;
        if (verb.parse(Words(w.begin() + 1, w.end()), c, &why))
            return true;
        // "sleep" alone gives "usage: sleep MILLISECONDS (0 to 3600000)", and "quit now" gives
        // "quit takes no arguments".
        if (why.empty())
            why = *verb.arguments ? "usage: " + name + " " + verb.arguments
                                  : name + " takes no arguments";
        return fail(error, why);
    }
    return fail(error, "unknown command '" + name + "' (try help)");
}

} // namespace

// command is written only on Ok and error only on Error; either pointer may be null.
ParseResult parseCommand(const std::string &line, Command *command, std::string *error)
{
    std::istringstream in(line);
    std::vector<std::string> words;
    // Runs of blanks count as one separator, and a carriage return at the line's end is dropped as
    // white space.
    for (std::string word; in >> word;)
        words.push_back(word);
    // '#' counts only at the start of the first word: in "state # now" the rest are arguments, and
    // the line is refused.
    if (words.empty() || words[0][0] == '#')
        return ParseResult::Empty;
    // Parsers fill fields before they know that the whole line is good, so they work on a local
    // and a failed line leaves the caller's command as it was.
    Command parsed;
    if (!parseWords(words, &parsed, error))
        return ParseResult::Error;
    if (command)
        *command = parsed;
    return ParseResult::Ok;
}

// The text is built at the first call and kept in a static string, so the pointer stays valid
// after the return and the caller must not free it.
const char *commandHelp()
{
    // The message codes come from the protocol header: the text cannot name
    // one that the console does not send.
    static const std::string help = [] {
        const auto code = [](uint32_t c) { return std::to_string(c); };
        // Starting from a std::string makes each + after it join text.
        return std::string() +
               "Commands (one per line, on standard input or in a --script file; '#' starts a\n"
               "comment line). Modules are numbered 1 to 8 as on the console. Every change is\n"
               "sent to the meter bridge at once, as the console sends it.\n"
               "  sleep MS                     wait MS milliseconds before this input's next\n"
               "                               command\n"
               "  signal NAME VALUE            set a signal (1 set, 0 clear; any 32-bit value is\n"
               "                               sent as given): onair1, onair2 (message " +
               code(ORVANE_MSG_ON_AIR) +
               "),\n"
               "                               nonstop (" +
               code(ORVANE_MSG_NON_STOP) + "), mic (" + code(ORVANE_MSG_MIC_ON) +
               "), silence (alarm, " + code(ORVANE_MSG_SILENCE_ALARM) +
               "),\n"
               "                               crmmute (" +
               code(ORVANE_MSG_CRM_MUTE) + "), phone (" + code(ORVANE_MSG_TEL_RING) +
               ")\n"
               "  module N on VALUE            module N's on state (" +
               code(ORVANE_MSG_MODULE_ON) +
               ")\n"
               "  module N alt VALUE           module N's second state (" +
               code(ORVANE_MSG_MODULE_ALT) +
               ")\n"
               "  module N voicetrack VALUE    module N's voice-track flag (" +
               code(ORVANE_MSG_VOICETRACK) +
               ")\n"
               "  module N colour ON ALT OFF   module N's colour codes when on, on in its second\n"
               "                               state, and off: red (1), green (2), grey (0) or\n"
               "                               any integer (" +
               code(ORVANE_MSG_MODULE_COLOURS) +
               ")\n"
               "  source N FLAG                source type flag of module N, 1 to 6 (" +
               code(ORVANE_MSG_SOURCE_TYPES) +
               "); 0 is\n"
               "                               a line input, non-zero the module's special source\n"
               "                               (MIC for 1-2, USB for 3-5, VOIP for 6)\n"
               "  silence DB CHANNEL ENABLED   silence detection: threshold in dB (-128 to 127),\n"
               "                               channels (0 left, 1 right, 2 both), enabled 1/0\n"
               "                               (" +
               code(ORVANE_MSG_SILENCE_CONFIG) +
               ")\n"
               "  levels stop                  stop the level reports, as a broken link does\n"
               "  levels start                 resume the level reports\n"
               "  levels PL PR CL CR           report fixed levels in dB (programme left/right,\n"
               "                               control room left/right) until the next motion\n"
               "  motion KIND                  level motion: programme, tone, silence, sweep\n"
               "  send CODE                    send the message CODE with the current state (a\n"
               "                               code the console does not know goes out with an\n"
               "                               empty payload)\n"
               "  raw HEX                      send these bytes as one datagram, as given\n"
               "  malformed KIND [CODE]        send message CODE (default " +
               code(ORVANE_MSG_MODULE_ON) +
               ") broken: magic (wrong\n"
               "                               magic), version (wrong protocol version), length\n"
               "                               (length field one more than sent), short (payload\n"
               "                               one byte shorter than the code needs), truncated\n"
               "                               (cut inside the header)\n"
               "  state                        print the console state on standard output\n"
               "  help                         print this list\n"
               "  quit                         stop the simulator\n";
    }();
    return help.c_str();
}

} // namespace ConsoleSim
