// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands.h"
#include "consolestate.h"
#include "motion.h"
#include "simulator.h"
#include "wire.h"

#include <QtTest>

#include <chrono>
#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace ConsoleSim;
// The test tables store their cells by meta type, so addColumn() and QFETCH need both types
// declared. The declarations have to stand outside any namespace.
Q_DECLARE_METATYPE(Command::Kind)
Q_DECLARE_METATYPE(orvane::wire::Status)

namespace {

// One received datagram and the verdict of decode(). Unless status is Ok, code stays 0 and payload
// stays empty, which the waits below depend on.
struct Datagram
{
    orvane::wire::Status status = orvane::wire::Status::TooShort;
    uint32_t code = 0;
    QByteArray payload;

    // The index counts 32-bit fields, not bytes: index 3 reads bytes 12 to 15 and needs a payload
    // of at least 16. A payload that ends earlier gives 0, the same as a field that holds 0. The
    // copy avoids reading an int through a pointer that may not be aligned for one.
    int32_t int32At(int index) const
    {
        int32_t v = 0;
        if (payload.size() >= 4 * (index + 1))
            std::memcpy(&v, payload.constData() + 4 * index, 4);
        return v;
    }
};

// The meter bridge's end: a plain socket that the simulator reports to.
class Application
{
public:
    Application()
    {
        // Close-on-exec keeps the simulator started by the test from inheriting this socket and
        // holding its port.
        m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        // The port is left at 0, so the system picks a free one on bind() and getsockname() reads
        // back which. Tests can then run side by side without agreeing on numbers.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
        socklen_t length = sizeof a;
        ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&a), &length);
        m_port = ntohs(a.sin_port);
    }
    ~Application() { ::close(m_fd); }

    uint16_t port() const { return m_port; }

    // The next datagram for which accept() holds, within a few seconds.
    template <typename Accept> bool next(Datagram *out, Accept accept, int timeoutMs = 5000)
    {
        // The end is fixed once and each turn polls only for what is left of it. A steady stream
        // of datagrams that accept() refuses, such as level reports, therefore cannot stretch the
        // wait.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            pollfd p{m_fd, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, int(left.count())) <= 0)
                return false;
            // Larger than any UDP payload can be, so a datagram is never cut short here and
            // mistaken for a malformed one.
            uint8_t buffer[65536];
            const ssize_t got = ::recv(m_fd, buffer, sizeof buffer, 0);
            if (got < 0)
                return false;
            orvane::wire::Message m;
            Datagram d;
            d.status = orvane::wire::decode(buffer, size_t(got), &m);
            // A datagram that does not decode is still offered to accept(), with code 0 and no
            // payload, so that a test can wait for a malformed one. The payload is copied, as the
            // buffer ends with this turn of the loop.
            if (d.status == orvane::wire::Status::Ok) {
                d.code = m.code;
                d.payload = QByteArray(reinterpret_cast<const char *>(m.payload), int(m.length));
            }
            // A refused datagram is dropped for good, and out is written only on success. Tests
            // must therefore wait for messages in the order in which the simulator sends them.
            if (accept(d)) {
                *out = d;
                return true;
            }
        }
    }

    // Passes over everything else on the way, level reports included, and what it passes over
    // cannot be asked for later.
    bool nextOf(uint32_t code, Datagram *out, int timeoutMs = 5000)
    {
        return next(
            out, [code](const Datagram &d) { return d.code == code; }, timeoutMs);
    }

    // Sends from the bound socket, so the datagram carries port() as its source port.
    void sendTo(uint16_t port, const std::vector<uint8_t> &bytes)
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::sendto(m_fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr *>(&a), sizeof a);
    }

private:
    int m_fd = -1;
    uint16_t m_port = 0;
};

// The real executable, reporting to app, listening on a port of its own.
class SimulatorProcess
{
public:
    // Returns true only once the simulator has named its listening port, so a test may send to
    // listenPort straight afterwards. It returns false if the process cannot start, ends before
    // naming the port, or takes more than about ten seconds.
    bool start(uint16_t sendPort, const QStringList &extra = {})
    {
        // Listening port 0 lets the system choose, which is why the number has to be read back
        // from the output. The extra arguments come last, after the ones every test shares.
        m_process.start(CONSOLE_SIM, QStringList{"--listen-port", "0", "--send-port",
                                                 QString::number(sendPort), "--rate", "50"} +
                                         extra);
        if (!m_process.waitForStarted())
            return false;
        // The start line names the port the simulator listens on.
        const QRegularExpression listening("listening on UDP port (\\d+)");
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            // This waits on the read channel, standard output by default, while the start line
            // comes on standard error. The 100 ms limit makes sure that standard error is looked
            // at regularly all the same.
            m_process.waitForReadyRead(100);
            // Text is collected over the turns because the line may arrive in pieces, and it is
            // kept for stderrText().
            m_stderr += m_process.readAllStandardError();
            const auto match = listening.match(QString::fromUtf8(m_stderr));
            if (match.hasMatch()) {
                listenPort = uint16_t(match.captured(1).toUInt());
                return true;
            }
            // Looked at only after the match, so a simulator that printed its port and has already
            // ended, as one with a short script may, still counts as started.
            if (m_process.state() == QProcess::NotRunning)
                return false;
        }
        return false;
    }

    // The caller supplies the newline that ends each command.
    void write(const QByteArray &lines)
    {
        m_process.write(lines);
        // The test waits on sockets, not in an event loop that would write.
        m_process.waitForBytesWritten();
    }

    // Returns everything since the start, including the start line, and not just what is new. It
    // can thus be called repeatedly, as QTRY_VERIFY does, without losing text.
    QByteArray stderrText()
    {
        m_stderr += m_process.readAllStandardError();
        return m_stderr;
    }

    QProcess &process() { return m_process; }
    // Stays 0 until start() has succeeded.
    uint16_t listenPort = 0;

    // A failed QVERIFY returns from the test at once, so this is what stops a simulator left
    // running. Waiting after the kill makes sure that it is gone before the next test begins.
    ~SimulatorProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

private:
    QProcess m_process;
    QByteArray m_stderr;
};

// Brings the command's integers into the type of the tables' "values" column, so that QCOMPARE can
// compare the two lists.
QList<int> values(const Command &c)
{
    QList<int> v;
    for (int32_t x : c.values)
        v << x;
    return v;
}

} // namespace

// The tests up to otherMotions() call the simulator's parser, state and motion code directly. From
// helpDocumentsEverything() on they run the built executable as a separate process and look at its
// exit code, its output or its datagrams.
class tst_Simulator : public QObject
{
    Q_OBJECT

private slots:
    void parseGoodLines_data();
    void parseGoodLines();
    void parseBadLines_data();
    void parseBadLines();
    void payloadsCarryTheWholeMessage();
    void remoteActions_data();
    void remoteActions();
    void programmeMotionIsPlausible();
    void otherMotions();

    void helpDocumentsEverything();
    void badOptionsExit_data();
    void badOptionsExit();
    void busyListenPortExits();
    void badScriptLineNamesTheLine();
    void scriptChangesAreSent();
    void interactiveTypoCarriesOn();
    void answersRequestsAndRemoteCommands();
    void levelReportsStopAndResume();
    void malformedDatagrams_data();
    void malformedDatagrams();
    void stopsOnSigterm();
};

void tst_Simulator::parseGoodLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<Command::Kind>("kind");
    // Typed numbers count from 1 and the index from 0, so "module 8" gives 7 and "source 6" gives
    // 5. Commands without a number expect 0.
    QTest::addColumn<int>("index");
    // Holds integer arguments only. What a command keeps in other fields, such as levels or raw
    // bytes, is checked by kind in parseGoodLines().
    QTest::addColumn<QList<int>>("values");

    QTest::newRow("sleep") << "sleep 500" << Command::Sleep << 0 << QList<int>{};
    QTest::newRow("signal") << "signal phone 1" << Command::SetSignal << int(TelRing)
                            << QList<int>{1};
    // Signal values are not limited to 0 and 1: any 32-bit integer is kept as typed, so a test can
    // send the application odd ones.
    QTest::newRow("signal, odd value")
        << "signal onair2 -7" << Command::SetSignal << int(OnAir2) << QList<int>{-7};
    QTest::newRow("extra spaces") << "  signal\tmic   1 " << Command::SetSignal << int(MicOn)
                                  << QList<int>{1};
    QTest::newRow("module on") << "module 1 on 1" << Command::ModuleOn << 0 << QList<int>{1};
    QTest::newRow("module alt") << "module 8 alt 1" << Command::ModuleAlt << 7 << QList<int>{1};
    QTest::newRow("voicetrack") << "module 2 voicetrack 2" << Command::ModuleVoicetrack << 1
                                << QList<int>{2};
    // Red is 1, green 2 and grey 0, the same codes that the row below gives as numbers. A number
    // without a name, such as 9, is taken too, as is the spelling "color".
    QTest::newRow("colour by name")
        << "module 3 colour red green grey" << Command::ModuleColour << 2 << QList<int>{1, 2, 0};
    QTest::newRow("colour by code")
        << "module 4 color 2 1 9" << Command::ModuleColour << 3 << QList<int>{2, 1, 9};
    QTest::newRow("source") << "source 6 1" << Command::Source << 5 << QList<int>{1};
    QTest::newRow("silence") << "silence -60 2 1" << Command::SilenceConfig << 0
                             << QList<int>{-60, 2, 1};
    QTest::newRow("levels stop") << "levels stop" << Command::LevelsStop << 0 << QList<int>{};
    QTest::newRow("levels start") << "levels start" << Command::LevelsStart << 0 << QList<int>{};
    QTest::newRow("fixed levels") << "levels -10 -12 -20.5 -22" << Command::LevelsFixed << 0
                                  << QList<int>{};
    QTest::newRow("motion") << "motion sweep" << Command::SetMotion << 0 << QList<int>{};
    // The largest 32-bit code; one more is refused in parseBadLines_data().
    QTest::newRow("send") << "send 4294967295" << Command::Send << 0 << QList<int>{};
    // Spaces between bytes are optional and both cases of hex digit count: "4C0100" alone gives
    // the three bytes 4c, 01 and 00.
    QTest::newRow("raw") << "raw 4f 52 56 4C0100" << Command::Raw << 0 << QList<int>{};
    QTest::newRow("malformed") << "malformed short 128" << Command::Malformed << 0 << QList<int>{};
    QTest::newRow("state") << "state" << Command::State << 0 << QList<int>{};
    QTest::newRow("quit") << "quit" << Command::Quit << 0 << QList<int>{};
}

void tst_Simulator::parseGoodLines()
{
    QFETCH(QString, line);
    QFETCH(Command::Kind, kind);
    QFETCH(int, index);
    QFETCH(QList<int>, values);

    Command c;
    std::string error;
    QCOMPARE(parseCommand(line.toStdString(), &c, &error), ParseResult::Ok);
    QCOMPARE(c.kind, kind);
    QCOMPARE(c.index, index);
    // The leading colons are needed because the fetched variable of the same name hides the helper
    // function.
    QCOMPARE(::values(c), values);
    // Only the row's own kind fills these fields, so each check is tied to a kind. The line's
    // third number, -20.5, must end up in crmLeft.
    if (kind == Command::LevelsFixed)
        QCOMPARE(c.levels.crmLeft, -20.5);
    if (kind == Command::Raw)
        QCOMPARE(c.bytes, (std::vector<uint8_t>{0x4f, 0x52, 0x56, 0x4c, 0x01, 0x00}));
    if (kind == Command::Malformed) {
        QCOMPARE(c.breakage, Command::ShortPayload);
        QCOMPARE(c.code, 128u);
    }
    if (kind == Command::SetMotion)
        QCOMPARE(c.motion, Motion::Sweep);
    if (kind == Command::Sleep)
        QCOMPARE(c.milliseconds, 500);
    if (kind == Command::Send)
        QCOMPARE(c.code, 0xffffffffu);
}

void tst_Simulator::parseBadLines_data()
{
    QTest::addColumn<QString>("line");
    // Part of the expected error and not all of it, as parseBadLines() searches for it within the
    // text.
    QTest::addColumn<QString>("message");

    QTest::newRow("unknown command") << "jump 3"
                                     << "unknown command 'jump'";
    QTest::newRow("sleep without time") << "sleep"
                                        << "usage: sleep";
    QTest::newRow("negative sleep") << "sleep -5"
                                    << "usage: sleep";
    // A number followed by other characters is refused, not read as 5.
    QTest::newRow("sleep with unit") << "sleep 5ms"
                                     << "usage: sleep";
    QTest::newRow("unknown signal") << "signal lamp 1"
                                    << "unknown signal 'lamp'";
    QTest::newRow("signal value not a number") << "signal phone on"
                                               << "not a 32-bit integer";
    // This is 2 to the power of 32, which would become 0 if it were cut down to 32 bits without a
    // check.
    QTest::newRow("signal value too large") << "signal phone 4294967296"
                                            << "not a 32-bit integer";
    QTest::newRow("module 0") << "module 0 on 1"
                              << "module number '0' is not from 1 to 8";
    QTest::newRow("module 9") << "module 9 on 1"
                              << "module number '9' is not from 1 to 8";
    QTest::newRow("module property") << "module 1 fader 1"
                                     << "unknown module property 'fader'";
    QTest::newRow("colour count") << "module 1 colour red green"
                                  << "usage: module N colour";
    QTest::newRow("colour name") << "module 1 colour red blue grey"
                                 << "colour 'blue'";
    QTest::newRow("source 7") << "source 7 1"
                              << "source number '7' is not from 1 to 6";
    // One below -128, the lowest value that a signed byte can hold.
    QTest::newRow("threshold range") << "silence -129 2 1"
                                     << "usage: silence";
    QTest::newRow("silence arguments") << "silence -40 2"
                                       << "usage: silence";
    QTest::newRow("levels word") << "levels pause"
                                 << "usage: levels";
    QTest::newRow("levels not numbers") << "levels -10 -12 x -22"
                                        << "usage: levels";
    // The usual number parsers accept "nan", so the level has to be checked for being finite as
    // well.
    QTest::newRow("levels not finite") << "levels nan -12 -20 -22"
                                       << "usage: levels";
    QTest::newRow("motion") << "motion noise"
                            << "usage: motion";
    QTest::newRow("send code range") << "send 4294967296"
                                     << "usage: send";
    // Three digits make one byte and a half, and the half is not padded with a zero.
    QTest::newRow("raw odd digits") << "raw 4f5"
                                    << "usage: raw";
    QTest::newRow("raw not hex") << "raw 4g"
                                 << "'4g' is not a hex byte";
    QTest::newRow("raw empty") << "raw"
                               << "usage: raw";
    QTest::newRow("malformed kind") << "malformed broken"
                                    << "usage: malformed";
    QTest::newRow("malformed unknown code") << "malformed short 200"
                                            << "not a console message";
    QTest::newRow("quit with argument") << "quit now"
                                        << "quit takes no arguments";
}

void tst_Simulator::parseBadLines()
{
    QFETCH(QString, line);
    QFETCH(QString, message);
    Command c;
    // Set beforehand to see that a refused line leaves the caller's command untouched.
    c.kind = Command::Quit;
    std::string error;
    QCOMPARE(parseCommand(line.toStdString(), &c, &error), ParseResult::Error);
    QVERIFY2(QString::fromStdString(error).contains(message), error.c_str());
    QCOMPARE(c.kind, Command::Quit);

    // Blank and comment-only lines have a result of their own, so that a caller can skip them
    // without reporting an error.
    QCOMPARE(parseCommand("", &c, &error), ParseResult::Empty);
    QCOMPARE(parseCommand("   # comment", &c, &error), ParseResult::Empty);
}

void tst_Simulator::payloadsCarryTheWholeMessage()
{
    ConsoleState s;
    // Runs over known and unknown codes alike. Each payload must have exactly the length that the
    // decoder demands as a minimum, and it must be empty just where isMessageCode() says no.
    for (uint32_t code = 0; code < 300; ++code) {
        const auto payload = s.payload(code);
        QCOMPARE(payload.size(), orvane::wire::consoleMinimumPayload(code));
        QCOMPARE(!payload.empty(), ConsoleState::isMessageCode(code));
    }
    s.silenceThreshold = -60;
    s.silenceChannel = 1;
    s.silenceEnabled = 1;
    const auto silence = s.payload(ORVANE_MSG_SILENCE_CONFIG);
    // As a byte, -60 is 256 - 60 = 196, or c4 in hex. The channel follows at offset 8 and the
    // enabled flag at 12.
    QCOMPARE(silence[0], uint8_t(0xc4));
    QCOMPARE(orvane::wire::readU32(silence.data() + 8), 1u);
    QCOMPARE(orvane::wire::readU32(silence.data() + 12), 1u);

    // Module index 2 and its second-state colour: two strides in, plus the offset of that colour.
    // The odd code 7 shows that a colour is written without being limited to the known ones.
    s.moduleColor[2][1] = 7;
    QCOMPARE(orvane::wire::readU32(s.payload(ORVANE_MSG_MODULE_COLOURS).data() +
                                   ORVANE_MODULE_COLOURS_STRIDE * 2 + ORVANE_COLOUR_ALT_OFFSET),
             7u);

    // The message has room for six floats: the programme pair takes the first two and the crm pair
    // the last two. The two between are not checked here.
    s.levels = Levels{-10, -12, -20, -22};
    const auto levels = s.payload(ORVANE_MSG_LEVELS);
    float f[6];
    std::memcpy(f, levels.data(), sizeof f);
    QCOMPARE(f[0], -10.f);
    QCOMPARE(f[1], -12.f);
    QCOMPARE(f[4], -20.f);
    QCOMPARE(f[5], -22.f);

    // Both signals travel in one message, the first at offset 0 and the second at 4. Different
    // values show that they are not swapped.
    s.signal[OnAir1] = 0;
    s.signal[OnAir2] = 1;
    const auto onAir = s.payload(ORVANE_MSG_ON_AIR);
    QCOMPARE(orvane::wire::readU32(onAir.data()), 0u);
    QCOMPARE(orvane::wire::readU32(onAir.data() + 4), 1u);
}

void tst_Simulator::remoteActions_data()
{
    QTest::addColumn<int>("before");
    // Action 0 switches off, 1 switches on and 2 toggles. Any other must return false and leave
    // the flag as it was.
    QTest::addColumn<int>("action");
    QTest::addColumn<bool>("applied");
    QTest::addColumn<int>("after");
    QTest::newRow("toggle on") << 0 << 2 << true << 1;
    QTest::newRow("toggle off") << 1 << 2 << true << 0;
    // On means exactly 1, so 5 counts as off and toggles to 1, not to 0.
    QTest::newRow("toggle an odd value counts it as off") << 5 << 2 << true << 1;
    QTest::newRow("switch off") << 1 << 0 << true << 0;
    QTest::newRow("switch on") << 0 << 1 << true << 1;
    QTest::newRow("unknown action") << 1 << 3 << false << 1;
    QTest::newRow("negative action") << 0 << -2 << false << 0;
}

void tst_Simulator::remoteActions()
{
    QFETCH(int, before);
    QFETCH(int, action);
    QFETCH(bool, applied);
    QFETCH(int, after);
    int32_t flag = before;
    QCOMPARE(applyAction(action, &flag), applied);
    QCOMPARE(int(flag), after);
}

void tst_Simulator::programmeMotionIsPlausible()
{
    // Fixed seeds give the same run each time, so a failure can be repeated; the message names the
    // seed.
    for (unsigned seed : {1u, 2u, 3u}) {
        Motion motion(Motion::Programme, seed);
        // That makes 3000 steps of 0.04 seconds, the number on which the limits below are worked
        // out.
        const int steps = 25 * 120; // two minutes at the default rate
        int inBand = 0, quiet = 0, over = 0, differing = 0;
        double progSum = 0, crmSum = 0, highest = -100;
        for (int i = 0; i < steps; ++i) {
            const Levels l = motion.next(0.04);
            for (double v : {l.progLeft, l.progRight, l.crmLeft, l.crmRight}) {
                QVERIFY(v >= -50 && v <= 5);
            }
            // Each comparison adds 1 or 0, so the sums count steps. Except for the highest value
            // and the average, only the left programme channel is judged.
            inBand += l.progLeft >= -20 && l.progLeft <= 0;
            quiet += l.progLeft < -28;
            over += l.progLeft > 0;
            differing += std::abs(l.progLeft - l.progRight) > 0.1;
            highest = std::max(highest, std::max(l.progLeft, l.progRight));
            progSum += l.progLeft + l.progRight;
            crmSum += l.crmLeft + l.crmRight;
        }
        const QByteArray what = "seed " + QByteArray::number(seed);
        // Of 3000 steps, more than 1800 must lie between -20 and 0, from 1 to 749 must be quieter
        // than -28, from 1 to 149 must go above 0, and in more than 2400 the two channels must
        // differ. The lower limits of 1 make sure that quiet spells and overs do occur.
        QVERIFY2(inBand > steps * 6 / 10, what);
        QVERIFY2(quiet > 0 && quiet < steps / 4, what);
        QVERIFY2(over > 0 && over < steps / 20, what);
        QVERIFY2(highest <= 3.0, what);
        QVERIFY2(differing > steps * 8 / 10, what);
        // Each sum holds two channels over all steps, 6000 values, so this is how far the crm pair
        // lies below the programme pair on average.
        const double gap = (progSum - crmSum) / (2 * steps);
        QVERIFY2(gap > 2 && gap < 12, what + " gap " + QByteArray::number(gap));
    }
}

void tst_Simulator::otherMotions()
{
    Motion tone(Motion::Tone);
    for (int i = 0; i < 10; ++i) {
        const Levels l = tone.next(0.04);
        QCOMPARE(l.progLeft, -9.0);
        QCOMPARE(l.progRight, -9.0);
        QVERIFY(l.crmLeft < l.progLeft);
    }
    Motion silence(Motion::Silence);
    QCOMPARE(silence.next(0.04).progRight, -50.0);

    Motion sweep(Motion::Sweep);
    // The extremes start outside the range of the levels, so the first value replaces both.
    double low = 100, high = -100, previous = -50;
    int rising = 0;
    for (int i = 0; i < 25 * 20; ++i) {
        const double v = sweep.next(0.04).progLeft;
        low = std::min(low, v);
        high = std::max(high, v);
        rising += v > previous;
        previous = v;
    }
    QVERIFY(low < -49);
    QVERIFY(high > 4.5);
    // Of the 500 steps, about 250 should rise; the margin allows for the turning points and for a
    // sweep that starts part of the way through.
    QVERIFY(rising > 200 && rising < 300); // up for half the period, down for the other

    Motion fixed;
    // Setting levels must also change the kind, or next() would go on with the motion that was
    // there before.
    fixed.setFixed(Levels{-1, -2, -3, -4});
    QCOMPARE(fixed.next(0.04).crmRight, -4.0);
    QCOMPARE(fixed.kind(), Motion::Fixed);
}

void tst_Simulator::helpDocumentsEverything()
{
    QProcess p;
    p.start(CONSOLE_SIM, {"--help"});
    QVERIFY(p.waitForFinished());
    QCOMPARE(p.exitCode(), 0);
    const QString help = QString::fromUtf8(p.readAllStandardOutput());
    // The list is kept by hand: an option or command added to the simulator needs its word here as
    // well. A failure prints the word that the help lacks.
    for (const char *word : {"--host",
                             "--listen-port",
                             "--send-port",
                             "--rate",
                             "--motion",
                             "--script",
                             "--seed",
                             "--exit-on-eof",
                             "--verbose",
                             "--help",
                             "programme",
                             "tone",
                             "silence",
                             "sweep",
                             "sleep MS",
                             "signal NAME",
                             "module N on",
                             "module N alt",
                             "module N voicetrack",
                             "module N colour",
                             "source N",
                             "silence DB",
                             "levels stop",
                             "levels start",
                             "levels PL",
                             "motion KIND",
                             "send CODE",
                             "raw HEX",
                             "malformed KIND",
                             "state",
                             "quit",
                             "18153",
                             "18150",
                             "127.0.0.1"})
        QVERIFY2(help.contains(word), word);
}

void tst_Simulator::badOptionsExit_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown") << QStringList{"--colour"} << "unknown option '--colour'";
    // One above the highest port number.
    QTest::newRow("port range") << QStringList{"--listen-port", "65536"} << "--listen-port";
    // Also covers the form with an equals sign, where option and value are one argument.
    QTest::newRow("port text") << QStringList{"--send-port=abc"} << "--send-port";
    QTest::newRow("missing value") << QStringList{"--host"} << "--host";
    QTest::newRow("rate zero") << QStringList{"--rate", "0"} << "--rate";
    QTest::newRow("motion") << QStringList{"--motion", "noise"} << "--motion";
    QTest::newRow("no script file") << QStringList{"--script", "/nonexistent/script"}
                                    << "cannot read script '/nonexistent/script'";
    QTest::newRow("unresolvable host") << QStringList{"--host", ""} << "--host";
}

void tst_Simulator::badOptionsExit()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    QProcess p;
    p.start(CONSOLE_SIM, arguments);
    // Also fails if a bad option is accepted, as the simulator would then go on running until the
    // wait gives up.
    QVERIFY(p.waitForFinished());
    // A crash could leave a nonzero code too, so the way of ending is checked first.
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QVERIFY(p.exitCode() != 0);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    QVERIFY2(err.contains(message), qPrintable(err));
}

void tst_Simulator::busyListenPortExits()
{
    // Holds its port until the end of the test, so the simulator is sure to find it taken.
    Application occupant;
    QProcess p;
    p.start(CONSOLE_SIM, {"--listen-port", QString::number(occupant.port())});
    QVERIFY(p.waitForFinished());
    // A port that is taken gives 1, while a bad script gives 2.
    QCOMPARE(p.exitCode(), 1);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    QVERIFY2(err.contains("cannot listen on port " + QString::number(occupant.port())),
             qPrintable(err));
}

void tst_Simulator::badScriptLineNamesTheLine()
{
    QTemporaryFile script;
    QVERIFY(script.open());
    script.write("# a show opening\nsignal onair1 1\n\nmodule 2 on yes\nsleep 100\n");
    // The simulator opens the file by name, so the text must have left this process's buffer
    // first.
    script.flush();
    Application app;
    QProcess p;
    p.start(CONSOLE_SIM, {"--script", script.fileName(), "--send-port", QString::number(app.port()),
                          "--listen-port", "0"});
    QVERIFY(p.waitForFinished());
    QCOMPARE(p.exitCode(), 2);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    QVERIFY2(err.contains(script.fileName() + " line 4: module value 'yes'"), qPrintable(err));
    // Nothing of a bad script runs.
    Datagram d;
    // The simulator has ended by now, so a datagram from it would already be waiting; a short
    // timeout is enough.
    QVERIFY(!app.next(
        &d, [](const Datagram &) { return true; }, 200));
}

void tst_Simulator::scriptChangesAreSent()
{
    QTemporaryFile script;
    QVERIFY(script.open());
    script.write("signal phone 1\n"
                 "sleep 200\n"
                 "module 1 on 1\n"
                 "silence -60 0 1\n"
                 "source 4 1\n"
                 "module 6 colour green red grey\n"
                 "module 2 voicetrack 1\n"
                 "module 3 alt 1\n"
                 "signal onair2 1\n"
                 "quit\n");
    script.flush();
    Application app;
    SimulatorProcess sim;
    QVERIFY(sim.start(app.port(), {"--script", script.fileName()}));

    // The waits follow the order of the script, as nextOf() drops what it passes over. Datagrams
    // queue in the socket, so the script may run ahead of these checks and even quit before they
    // are done.
    Datagram d;
    QVERIFY(app.nextOf(ORVANE_MSG_TEL_RING, &d));
    QCOMPARE(d.int32At(0), 1);
    QVERIFY(app.nextOf(ORVANE_MSG_MODULE_ON, &d));
    QCOMPARE(d.int32At(0), 1);
    // A microphone module on lights the microphone signal.
    QVERIFY(app.nextOf(ORVANE_MSG_MIC_ON, &d));
    QCOMPARE(d.int32At(0), 1);
    QVERIFY(app.nextOf(ORVANE_MSG_SILENCE_CONFIG, &d));
    QCOMPARE(uint8_t(d.payload[0]), uint8_t(0xc4));
    // Field 2 starts at byte 8, the channel, which the script sets to 0.
    QCOMPARE(d.int32At(2), 0);
    QVERIFY(app.nextOf(ORVANE_MSG_SOURCE_TYPES, &d));
    // Source 4 of the script is field 3 of the message.
    QCOMPARE(d.int32At(3), 1);
    QVERIFY(app.nextOf(ORVANE_MSG_MODULE_COLOURS, &d));
    // Module 6 has index 5 and each module takes three fields, so its colours start at 5 * 3 = 15:
    // on is green (2), second state red (1), off grey (0).
    QCOMPARE(d.int32At(15), 2);
    QCOMPARE(d.int32At(16), 1);
    QCOMPARE(d.int32At(17), 0);
    QVERIFY(app.nextOf(ORVANE_MSG_VOICETRACK, &d));
    QCOMPARE(d.int32At(1), 1);
    QVERIFY(app.nextOf(ORVANE_MSG_MODULE_ALT, &d));
    QCOMPARE(d.int32At(2), 1);
    QVERIFY(app.nextOf(ORVANE_MSG_ON_AIR, &d));
    // The script sets only the second signal. The first is 1 from the simulator's starting state,
    // as the message always carries both.
    QCOMPARE(d.int32At(0), 1);
    QCOMPARE(d.int32At(1), 1);
    QVERIFY(sim.process().waitForFinished());
    QCOMPARE(sim.process().exitCode(), 0);
}

void tst_Simulator::interactiveTypoCarriesOn()
{
    Application app;
    SimulatorProcess sim;
    QVERIFY(sim.start(app.port(), {"--exit-on-eof"}));
    // Both lines go in together, so the second is carried out only if the error in the first does
    // not end the session. In a script the same error would stop everything.
    sim.write("signal lamp 1\nsignal crmmute 1\n");
    Datagram d;
    QVERIFY(app.nextOf(ORVANE_MSG_CRM_MUTE, &d));
    QCOMPARE(d.int32At(0), 1);
    // Standard error comes through a pipe, apart from the socket, and may arrive later than the
    // datagram; hence the retries.
    QTRY_VERIFY(sim.stderrText().contains("input line 1: unknown signal 'lamp'"));
    QCOMPARE(sim.process().state(), QProcess::Running);
    // With --exit-on-eof the end of the input is an orderly end, with exit code 0.
    sim.process().closeWriteChannel();
    QVERIFY(sim.process().waitForFinished());
    QCOMPARE(sim.process().exitCode(), 0);
}

void tst_Simulator::answersRequestsAndRemoteCommands()
{
    Application app;
    SimulatorProcess sim;
    QVERIFY(sim.start(app.port()));
    Datagram d;
    // Each request must be answered by a message of the same code that has the full payload, not
    // by an empty echo of the request.
    for (uint32_t code : {73u, 75u, 96u, 98u, 100u, 101u, 102u, 104u, 105u, 107u, 111u, 112u}) {
        app.sendTo(sim.listenPort, orvane::wire::encodeRequest(code));
        QVERIFY2(app.nextOf(code, &d), qPrintable(QString::number(code)));
        QCOMPARE(size_t(d.payload.size()), orvane::wire::consoleMinimumPayload(code));
    }
    // Studio defaults: the players up, the studio on air, silence detection on.
    app.sendTo(sim.listenPort, orvane::wire::encodeRequest(ORVANE_MSG_MODULE_ON));
    QVERIFY(app.nextOf(ORVANE_MSG_MODULE_ON, &d));
    QCOMPARE(d.int32At(2), 1);
    QCOMPARE(d.int32At(0), 0);
    app.sendTo(sim.listenPort, orvane::wire::encodeRequest(ORVANE_MSG_SOURCE_TYPES));
    QVERIFY(app.nextOf(ORVANE_MSG_SOURCE_TYPES, &d));
    QCOMPARE(d.int32At(0) != 0, true);

    // Action 2 toggles, so module index 5, which is off at the start, comes on. The simulator must
    // report the on states first and the second states after them, as the waits below take them in
    // that order.
    app.sendTo(sim.listenPort, orvane::wire::encodeRemoteOn(5, 2));
    QVERIFY(app.nextOf(ORVANE_MSG_MODULE_ON, &d));
    QCOMPARE(d.int32At(5), 1);
    QVERIFY(app.nextOf(ORVANE_MSG_MODULE_ALT, &d));
    // Toggles as well: non-stop starts off and must be reported as 1.
    app.sendTo(sim.listenPort, orvane::wire::encodeRemoteNonStop(2));
    QVERIFY(app.nextOf(ORVANE_MSG_NON_STOP, &d));
    QCOMPARE(d.int32At(0), 1);
}

void tst_Simulator::levelReportsStopAndResume()
{
    Application app;
    SimulatorProcess sim;
    QVERIFY(sim.start(app.port()));
    Datagram d;
    // Shows that reports do arrive before they are stopped; without it the silence below would
    // prove nothing.
    QVERIFY(app.nextOf(ORVANE_MSG_LEVELS, &d));
    // The telephone signal serves as a marker: once its message arrives, the stop on the line
    // before has been carried out.
    sim.write("levels stop\nsignal phone 1\n");
    QVERIFY(app.nextOf(ORVANE_MSG_TEL_RING, &d));
    // Reports sent before the stop may still be in the socket; after that,
    // none for well over a watchdog's period.
    while (app.nextOf(ORVANE_MSG_LEVELS, &d, 100)) {
    }
    // At a rate of 50 a report is due about every 20 ms, so the 100 ms without one that ended the
    // loop above already means that they have stopped. This longer wait shows that they do not
    // come back by themselves.
    QVERIFY(!app.nextOf(ORVANE_MSG_LEVELS, &d, 1200));
    // The levels are set while reports are stopped, so the first one after the start must already
    // carry them.
    sim.write("levels -10 -12 -20 -22\nlevels start\n");
    QVERIFY(app.nextOf(ORVANE_MSG_LEVELS, &d));
    float f[6];
    std::memcpy(f, d.payload.constData(), sizeof f);
    QCOMPARE(f[0], -10.f);
    QCOMPARE(f[5], -22.f);
}

void tst_Simulator::malformedDatagrams_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<orvane::wire::Status>("status");
    // The length of the whole datagram: 16 bytes of header plus the payload.
    QTest::addColumn<int>("size");
    using orvane::wire::Status;
    QTest::newRow("magic") << QByteArray("malformed magic") << Status::BadMagic << 16 + 32;
    QTest::newRow("version") << QByteArray("malformed version 101") << Status::BadVersion << 16 + 4;
    QTest::newRow("length") << QByteArray("malformed length 104") << Status::BadLength << 16 + 8;
    QTest::newRow("short") << QByteArray("malformed short 73") << Status::ShortPayload << 16 + 95;
    // With 12 bytes not even the header is complete, which is a different verdict from a complete
    // header with too little payload after it.
    QTest::newRow("truncated") << QByteArray("malformed truncated") << Status::TooShort << 12;
    // A header typed by hand: the four bytes c8 00 00 00 are the code, lowest byte first, and so
    // give 200. No payload follows, which makes 16 bytes in all.
    QTest::newRow("raw") << QByteArray("raw 4f52564c 0100 0000 c8000000 00000000") << Status::Ok
                         << 16;
    QTest::newRow("unknown code") << QByteArray("send 200") << Status::Ok << 16;
}

void tst_Simulator::malformedDatagrams()
{
    QFETCH(QByteArray, command);
    QFETCH(orvane::wire::Status, status);
    QFETCH(int, size);
    Application app;
    SimulatorProcess sim;
    QVERIFY(sim.start(app.port()));
    sim.write(command + "\n");
    Datagram d;
    // Level reports keep coming and have to be passed over. A datagram that does not decode has
    // code 0 and is therefore let through. Whatever else came first would be taken for the result
    // of the command.
    QVERIFY(app.next(&d, [](const Datagram &x) { return x.code != ORVANE_MSG_LEVELS; }));
    QCOMPARE(d.status, status);
    // Code and payload are filled in only for a datagram that decodes, so only those rows can be
    // compared further.
    if (status == orvane::wire::Status::Ok) {
        QCOMPARE(d.code, 200u);
        QCOMPARE(d.payload.size(), size - 16);
    }
}

void tst_Simulator::stopsOnSigterm()
{
    Application app;
    SimulatorProcess sim;
    QVERIFY(sim.start(app.port()));
    // No input and no --exit-on-eof: it keeps running, as in the background.
    sim.process().closeWriteChannel();
    Datagram d;
    QVERIFY(app.nextOf(ORVANE_MSG_LEVELS, &d));
    QCOMPARE(sim.process().state(), QProcess::Running);
    // On Unix this sends SIGTERM. A process that did not handle it would be ended by the signal,
    // and QProcess would report a crash; the normal exit with code 0 shows that the simulator
    // shuts down by itself.
    sim.process().terminate();
    QVERIFY(sim.process().waitForFinished());
    QCOMPARE(sim.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(sim.process().exitCode(), 0);
}

// QTRY_VERIFY needs the application object made here to process events between its attempts; no
// display is needed.
QTEST_GUILESS_MAIN(tst_Simulator)
#include "tst_simulator.moc"
