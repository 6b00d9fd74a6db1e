// SPDX-License-Identifier: GPL-3.0-or-later
// CPU cost and resident memory of the real meter bridge and of the X server:
// talvix-meters on a private Xvfb, its window filling the screen, driven by
// the console simulator over loopback (or with no console at all), measured
// from /proc/<pid> over a stretch of wall time after a warm-up. Beside it, in
// the same run and in turn with it, the design before the drawing work and a
// 4-channel JACK meter (jkmeter) on a private JACK server with the dummy
// backend, fed by bench_jack_signal, each on an Xvfb of its own. With
// --instructions: the window at rest and its X server under callgrind,
// beside the design before, in instructions a second.
#include "benchcommon.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QSettings>
#include <QSize>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <csignal>
#include <functional>
#include <sys/types.h>
#include <thread>

namespace {

// Every process this driver started, so that a SIGTERM (scripts/bench's
// timeout) or a ^C stops them too instead of leaving an Xvfb or a JACK
// server behind. The handler only reads these and calls kill(2).
std::atomic<pid_t> children[16];

void forgetChild(pid_t pid)
{
    for (auto &slot : children) {
        pid_t expected = pid;
        if (slot.compare_exchange_strong(expected, 0))
            return;
    }
}

void rememberChild(pid_t pid)
{
    for (auto &slot : children) {
        pid_t expected = 0;
        if (slot.compare_exchange_strong(expected, pid))
            return;
    }
}

extern "C" void stopChildrenAndQuit(int)
{
    for (auto &slot : children) {
        const pid_t pid = slot.load();
        if (pid > 0)
            kill(pid, SIGKILL);
    }
    _exit(3);
}

// Starts a process and keeps its PID; false if it did not start.
bool launch(QProcess &process, const QString &program, const QStringList &args,
            const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, args);
    if (!process.waitForStarted(5000))
        return false;
    rememberChild(pid_t(process.processId()));
    return true;
}

void stop(QProcess &process, int ms = 5000)
{
    if (process.state() == QProcess::NotRunning)
        return;
    const pid_t pid = pid_t(process.processId());
    process.terminate();
    if (!process.waitForFinished(ms)) {
        process.kill();
        process.waitForFinished(2000);
    }
    forgetChild(pid);
}

// Runs a short command to its end (at most 5 s) and returns its output, or
// an empty result if it failed.
QByteArray output(const QString &program, const QStringList &args, const QProcessEnvironment &env,
                  bool *ok = nullptr)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, args);
    const bool finished = process.waitForStarted(5000) && process.waitForFinished(5000);
    if (!finished) {
        process.kill();
        process.waitForFinished(1000);
    }
    if (ok)
        *ok = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return finished ? process.readAllStandardOutput() : QByteArray();
}

// Polls every 100 ms until the condition holds or the time is up.
bool waitFor(int ms, const std::function<bool()> &condition)
{
    QElapsedTimer waited;
    waited.start();
    while (!condition()) {
        if (waited.elapsed() > ms)
            return false;
        QThread::msleep(100);
    }
    return true;
}

// With --instructions every program measured runs under callgrind, which
// counts the instructions it executes: a figure that the machine's load
// does not move, where the CPU figures of a window at rest (a few ms a
// second) move by a fifth from one run to the next.
bool countInstructions = false;

// The program and its arguments, under callgrind where instructions are
// counted; each process's counts go to FOLDER/NAME.PID.cg.
QStringList commandLine(const QString &program, const QStringList &args, const QString &folder,
                        const QString &name)
{
    if (!countInstructions)
        return QStringList{program} + args;
    return QStringList{
               QStringLiteral("valgrind"), QStringLiteral("-q"), QStringLiteral("--tool=callgrind"),
               QStringLiteral("--callgrind-out-file=%1/%2.%p.cg").arg(folder, name), program} +
           args;
}

// Instructions that callgrind counted in a process since its counts were
// last zeroed, from the dump it writes when asked; -1 if there is none.
double dumpedInstructions(qint64 pid, const QString &folder, const QString &name)
{
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    output(QStringLiteral("callgrind_control"), {QStringLiteral("-d"), QString::number(pid)}, env);
    QFile dump(QStringLiteral("%1/%2.%3.cg.1").arg(folder, name).arg(pid));
    if (!waitFor(10000, [&] { return dump.size() > 0; }) || !dump.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : dump.readAll().split('\n')) {
        if (line.startsWith("summary:"))
            return line.mid(8).trimmed().toDouble();
    }
    return -1;
}

struct Sample
{
    double app = -1;
    double xserver = -1;
    double rssMb = -1;
    double anonMb = -1;
    double fileMb = -1;
    double shmemMb = -1;
    double wakeups = -1;
    QSize window;
    bool ok = false;
};

// A stored window geometry that puts the window at the screen's origin at the
// screen's size, in the toolkit's own layout of a saved geometry (version 3).
// Saved by a window here it would carry this driver's screen width, and a
// restore refuses a geometry saved on a screen of a very different width.
QByteArray geometryFor(QSize size)
{
    QByteArray data;
    QDataStream stream(&data, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_4_0);
    const QRect rect(QPoint(0, 0), size);
    stream << quint32(0x1D9D0CB) << quint16(3) << quint16(0) << rect << rect << qint32(0)
           << quint8(0) << quint8(0) << qint32(size.width()) << rect;
    return data;
}

// Voluntary context switches of the main thread: each return of the GUI
// thread from its poll, and each wait for the X server, is one.
double mainThreadSwitches(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/task/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("voluntary_ctxt_switches:"))
            return line.mid(24).trimmed().toDouble();
    }
    return -1;
}

QProcessEnvironment withDisplay(const QString &display)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    return env;
}

// The size of the largest top-level window whose class is the given one, as
// the X server has it.
QSize windowSize(const QString &display, const QString &windowClass)
{
    const QString tree = QString::fromLocal8Bit(
        output(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-children")},
               withDisplay(display)));
    const QRegularExpression line(QStringLiteral("\\(\"[^\"]*\" \"%1\"\\)\\s+(\\d+)x(\\d+)")
                                      .arg(QRegularExpression::escape(windowClass)));
    QSize largest;
    for (auto it = line.globalMatch(tree); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QSize size(m.captured(1).toInt(), m.captured(2).toInt());
        if (size.width() * size.height() > largest.width() * largest.height())
            largest = size;
    }
    return largest;
}

// Xvfb picks a free display itself and names it on descriptor 3, so two
// benchmarks (or a test's xvfb-run) never share a server. Empty, with the
// server stopped, where it did not start.
QString startXvfb(QProcess &xvfb, QSize size, const QString &folder)
{
    const QString displayFile = folder + QStringLiteral("/display");
    QString display;
    const QString server = commandLine(QStringLiteral("Xvfb"), {}, folder, QStringLiteral("xvfb"))
                               .join(QLatin1Char(' '));
    if (launch(xvfb, QStringLiteral("sh"),
               {QStringLiteral("-c"),
                QStringLiteral("exec %1 -displayfd 3 -nolisten tcp -screen 0 %2x%3x24 "
                               "3>\"$0\" 2>/dev/null")
                    .arg(server)
                    .arg(size.width())
                    .arg(size.height()),
                displayFile})) {
        // Under callgrind the server takes seconds to start.
        waitFor(countInstructions ? 60000 : 10000, [&] {
            QFile file(displayFile);
            if (file.open(QIODevice::ReadOnly))
                display = QString::fromLatin1(file.readAll()).trimmed();
            return !display.isEmpty() || xvfb.state() != QProcess::Running;
        });
    }
    if (display.isEmpty()) {
        std::fprintf(stderr, "bench_cpu: Xvfb did not start\n");
        stop(xvfb);
        return {};
    }
    return QStringLiteral(":") + display;
}

// Measures a running program and its X server over the given seconds.
Sample measureRunning(QProcess &program, QProcess &xvfb, const QString &display,
                      const QString &windowClass, QSize expected, double seconds,
                      const QString &smapsFile)
{
    Sample s;
    const qint64 pid = program.processId();
    s.window = windowSize(display, windowClass);
    const double appStart = Bench::processCpuSeconds(pid);
    const double xStart = Bench::processCpuSeconds(xvfb.processId());
    const double appExactStart = Bench::processCpuSecondsExact(pid);
    const double xExactStart = Bench::processCpuSecondsExact(xvfb.processId());
    const double switchesStart = mainThreadSwitches(pid);
    const double wallStart = Bench::nowMs();
    QThread::msleep(static_cast<unsigned long>(seconds * 1000));
    const double appEnd = Bench::processCpuSeconds(pid);
    const double xEnd = Bench::processCpuSeconds(xvfb.processId());
    const double appExactEnd = Bench::processCpuSecondsExact(pid);
    const double xExactEnd = Bench::processCpuSecondsExact(xvfb.processId());
    const bool exact = appExactStart >= 0 && appExactEnd >= 0 && xExactStart >= 0 && xExactEnd >= 0;
    const double switchesEnd = mainThreadSwitches(pid);
    const double wall = (Bench::nowMs() - wallStart) / 1000.0;
    s.rssMb = Bench::statusMb(pid, "VmRSS");
    s.anonMb = Bench::statusMb(pid, "RssAnon");
    s.fileMb = Bench::statusMb(pid, "RssFile");
    s.shmemMb = Bench::statusMb(pid, "RssShmem");
    if (!smapsFile.isEmpty()) {
        // Read, not copied: the files of /proc have no size to copy by.
        QFile smaps(QStringLiteral("/proc/%1/smaps").arg(pid));
        QFile copy(smapsFile);
        if (smaps.open(QIODevice::ReadOnly) && copy.open(QIODevice::WriteOnly))
            copy.write(smaps.readAll());
    }
    s.ok = s.window == expected && appStart >= 0 && appEnd >= 0 && xStart >= 0 && xEnd >= 0 &&
           program.state() == QProcess::Running;
    // The kernel's nanoseconds where its process clocks can be read, the
    // ticks of /proc otherwise.
    s.app = 100.0 * (exact ? appExactEnd - appExactStart : appEnd - appStart) / wall;
    s.xserver = 100.0 * (exact ? xExactEnd - xExactStart : xEnd - xStart) / wall;
    s.wakeups = (switchesEnd - switchesStart) / wall;
    if (s.window != expected)
        std::fprintf(stderr, "bench_cpu: the %s window is %dx%d, not %dx%d\n",
                     qPrintable(windowClass), s.window.width(), s.window.height(), expected.width(),
                     expected.height());
    return s;
}

// Counts what a running program and its X server execute over the given
// seconds, both under callgrind, in millions of instructions a second.
Sample countRunning(QProcess &program, QProcess &xvfb, const QString &display, QSize expected,
                    double seconds, const QString &folder)
{
    Sample s;
    s.window = windowSize(display, QStringLiteral("Talvix Meters"));
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const qint64 pid : {program.processId(), xvfb.processId()})
        output(QStringLiteral("callgrind_control"), {QStringLiteral("-z"), QString::number(pid)},
               env);
    const double wallStart = Bench::nowMs();
    QThread::msleep(static_cast<unsigned long>(seconds * 1000));
    const double app = dumpedInstructions(program.processId(), folder, QStringLiteral("app"));
    const double xserver = dumpedInstructions(xvfb.processId(), folder, QStringLiteral("xvfb"));
    const double wall = (Bench::nowMs() - wallStart) / 1000.0;
    s.ok = s.window == expected && app >= 0 && xserver >= 0 && program.state() == QProcess::Running;
    s.app = app / wall / 1e6;
    s.xserver = xserver / wall / 1e6;
    if (s.window != expected)
        std::fprintf(stderr, "bench_cpu: the window is %dx%d, not %dx%d\n", s.window.width(),
                     s.window.height(), expected.width(), expected.height());
    return s;
}

// framesLimit: the operator's limit of the meters' frames per second, 0 for
// the default.
Sample measure(const QString &appPath, const QString &simPath, QSize size, bool online,
               double seconds, double warmUp, const QString &smapsFile, int framesLimit = 0)
{
    Sample s;
    QTemporaryDir dir;
    const QString config = dir.path() + QStringLiteral("/config");
    QDir().mkpath(config);
    const quint16 consolePort = Bench::freeUdpPort();
    const quint16 bridgePort = Bench::freeUdpPort();
    {
        QSettings settings(config + QStringLiteral("/Zelmark/Talvix Meters.conf"),
                           QSettings::IniFormat);
        settings.setValue(QStringLiteral("geometry"), geometryFor(size));
        settings.setValue(QStringLiteral("current_screen"), 0);
        settings.setValue(QStringLiteral("udp_send"), consolePort);
        settings.setValue(QStringLiteral("udp_recv"), bridgePort);
        settings.setValue(QStringLiteral("use_default_ports"), false);
        settings.setValue(QStringLiteral("remote_host"), QStringLiteral("127.0.0.1"));
        if (framesLimit > 0)
            settings.setValue(QStringLiteral("meter_frames_per_second"), framesLimit);
    }

    QProcess xvfb;
    const QString display = startXvfb(xvfb, size, dir.path());
    if (display.isEmpty())
        return s;

    QProcess console;
    if (online && !launch(console, simPath,
                          {QStringLiteral("--host"), QStringLiteral("127.0.0.1"),
                           QStringLiteral("--listen-port"), QString::number(consolePort),
                           QStringLiteral("--send-port"), QString::number(bridgePort),
                           QStringLiteral("--rate"), QStringLiteral("25"),
                           QStringLiteral("--motion"), QStringLiteral("programme")})) {
        std::fprintf(stderr, "bench_cpu: console-sim did not start\n");
        stop(xvfb);
        return s;
    }

    QProcess app;
    QProcessEnvironment env = withDisplay(display);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    const QStringList command = commandLine(appPath, {}, dir.path(), QStringLiteral("app"));
    if (launch(app, command.first(), command.mid(1), env)) {
        QThread::msleep(static_cast<unsigned long>(warmUp * 1000));
        s = countInstructions ? countRunning(app, xvfb, display, size, seconds, dir.path())
                              : measureRunning(app, xvfb, display, QStringLiteral("Talvix Meters"),
                                               size, seconds, smapsFile);
    } else {
        std::fprintf(stderr, "bench_cpu: talvix-meters did not start\n");
    }
    // Callgrind writes its counts out at the end.
    stop(app, countInstructions ? 60000 : 5000);
    if (app.exitStatus() != QProcess::NormalExit || app.exitCode() != 0)
        std::fprintf(stderr, "bench_cpu: talvix-meters did not quit cleanly\n");
    stop(console);
    stop(xvfb);
    return s;
}

// A JACK server of our own (the dummy backend: no sound card, no realtime
// rights needed) with the test signal on four ports. Every JACK client here
// finds it by its name and never starts a server by itself.
class JackServer
{
public:
    bool start(const QString &signalPath)
    {
        env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("JACK_DEFAULT_SERVER"),
                   QStringLiteral("talvix-bench-%1").arg(QCoreApplication::applicationPid()));
        env.insert(QStringLiteral("JACK_NO_START_SERVER"), QStringLiteral("1"));
        // The period the peers' published figures were taken with.
        if (!launch(server, QStringLiteral("jackd"),
                    {QStringLiteral("--no-realtime"), QStringLiteral("-d"), QStringLiteral("dummy"),
                     QStringLiteral("-r"), QStringLiteral("48000"), QStringLiteral("-p"),
                     QStringLiteral("1024")},
                    env))
            return false;
        bool up = false;
        if (!waitFor(10000,
                     [&] {
                         output(QStringLiteral("jack_lsp"), {}, env, &up);
                         return up || server.state() != QProcess::Running;
                     }) ||
            !up) {
            std::fprintf(stderr, "bench_cpu: jackd did not start\n");
            return false;
        }
        if (!launch(signal, signalPath, {QStringLiteral("talvix-signal")}, env) ||
            !hasPort(QStringLiteral("talvix-signal:out_4"), 10000)) {
            std::fprintf(stderr, "bench_cpu: the test signal did not start\n");
            return false;
        }
        return true;
    }

    ~JackServer()
    {
        stop(signal);
        stop(server);
    }

    bool hasPort(const QString &port, int ms) const
    {
        return waitFor(ms, [&] {
            return output(QStringLiteral("jack_lsp"), {}, env).split('\n').contains(port.toUtf8());
        });
    }

    // Connects out_1..out_4 of the signal to the client's inputs. A client may
    // register its ports before it is active, when JACK refuses connections:
    // tried again until each connection is there.
    bool connect(const QString &client, const QStringList &inputs) const
    {
        for (int i = 0; i < inputs.size(); ++i) {
            const QString from = QStringLiteral("talvix-signal:out_%1").arg(i + 1);
            const QString to = client + QLatin1Char(':') + inputs.at(i);
            const bool connected = waitFor(5000, [&] {
                const QByteArray links =
                    output(QStringLiteral("jack_lsp"), {QStringLiteral("-c"), to}, env);
                if (links.contains("   " + from.toUtf8()))
                    return true;
                output(QStringLiteral("jack_connect"), {from, to}, env);
                return false;
            });
            if (!connected)
                return false;
        }
        return true;
    }

    QProcessEnvironment env;

private:
    QProcess server;
    QProcess signal;
};

// The 4-channel JACK meter at the given redraw rate on a 1920x1080 Xvfb.
Sample measurePeer(const QString &meterPath, const JackServer &jack, int rate, double seconds,
                   double warmUp)
{
    Sample s;
    QTemporaryDir dir;
    QProcess xvfb;
    const QString display = startXvfb(xvfb, QSize(1920, 1080), dir.path());
    if (display.isEmpty())
        return s;
    const QString client = QStringLiteral("talvix-peer%1").arg(rate);
    const QStringList inputs = {QStringLiteral("in-1"), QStringLiteral("in-2"),
                                QStringLiteral("in-3"), QStringLiteral("in-4")};
    QProcessEnvironment env = jack.env;
    env.insert(QStringLiteral("DISPLAY"), display);
    QProcess meter;
    if (!launch(meter, meterPath,
                {QStringLiteral("-name"), client, QStringLiteral("-chan"), QStringLiteral("4"),
                 QStringLiteral("-rate"), QString::number(rate)},
                env)) {
        std::fprintf(stderr, "bench_cpu: the JACK meter did not start\n");
    } else if (!jack.hasPort(client + QStringLiteral(":in-4"), 10000) ||
               !jack.connect(client, inputs)) {
        std::fprintf(stderr, "bench_cpu: the JACK meter's inputs could not be connected\n");
    } else {
        QThread::msleep(static_cast<unsigned long>(warmUp * 1000));
        // Its X resource class is the program's, capitalised.
        s = measureRunning(meter, xvfb, display, QStringLiteral("Jkmeter"), QSize(519, 84), seconds,
                           QString());
    }
    stop(meter);
    stop(xvfb);
    return s;
}

// A bare Qt window (or with xcb, a bare X client with no toolkit) filling a
// screen of the given size, woken as often as the meters' frames run: what
// the platform costs before any meter is drawn.
Sample measureBare(const QString &barePath, bool xcb, QSize size, int rate, double seconds,
                   double warmUp)
{
    Sample s;
    QTemporaryDir dir;
    QProcess xvfb;
    const QString display = startXvfb(xvfb, size, dir.path());
    if (display.isEmpty())
        return s;
    QProcess bare;
    QStringList args = {QString::number(rate)};
    if (xcb)
        args << QStringLiteral("--xcb");
    if (launch(bare, barePath, args, withDisplay(display))) {
        QThread::msleep(static_cast<unsigned long>(warmUp * 1000));
        s = measureRunning(bare, xvfb, display,
                           xcb ? QStringLiteral("Bare X Client") : QStringLiteral("Bare Window"),
                           size, seconds, QString());
    } else {
        std::fprintf(stderr, "bench_cpu: the bare window did not start\n");
    }
    stop(bare);
    stop(xvfb);
    return s;
}

struct Series
{
    std::vector<double> app, xserver, both, rss, anon, file, shmem, own, wakeups;
    void add(const Sample &s)
    {
        app.push_back(s.app);
        xserver.push_back(s.xserver);
        both.push_back(s.app + s.xserver);
        rss.push_back(s.rssMb);
        anon.push_back(s.anonMb);
        file.push_back(s.fileMb);
        shmem.push_back(s.shmemMb);
        own.push_back(s.anonMb + s.fileMb);
        wakeups.push_back(s.wakeups);
    }
    double median(const std::vector<double> &of) const { return Bench::summarise(of).median; }
};

QString fixed(double value, int decimals = 2)
{
    return QString::number(value, 'f', decimals);
}

// The window at rest, offline, counted in instructions beside the unchanged
// design, both at once. Only at rest: online the frames follow the reports'
// and the display's pace, so a program slowed by callgrind would run fewer
// of them and count less.
bool countAtRest(const QString &appPath, const QString &referencePath, int runs, double seconds,
                 double warmUp)
{
    bool allOk = true;
    for (const QSize size : {QSize(1920, 1080), QSize(3840, 2160)}) {
        Series now, before;
        std::vector<double> toReference;
        for (int r = 0; r < runs; ++r) {
            // At the same time, not in turn: what a second's paint of the
            // clocks costs depends on where their hands stand, by a few per
            // cent, so both designs count the same minutes.
            Sample b;
            std::thread reference;
            if (!referencePath.isEmpty())
                reference = std::thread([&] {
                    b = measure(referencePath, QString(), size, false, seconds, warmUp, QString());
                });
            const Sample s = measure(appPath, QString(), size, false, seconds, warmUp, QString());
            if (s.ok)
                now.add(s);
            else
                allOk = false;
            if (!reference.joinable())
                continue;
            reference.join();
            if (b.ok)
                before.add(b);
            if (s.ok && b.ok)
                toReference.push_back((s.app + s.xserver) / (b.app + b.xserver));
        }
        const QString note = QStringLiteral("%1 of %2 runs x %3 s under callgrind")
                                 .arg(now.app.size())
                                 .arg(runs)
                                 .arg(seconds);
        const QString figure =
            QStringLiteral("instructions talvix-meters%1 %2x%3 offline, at rest");
        const QString unit = QStringLiteral("M/s");
        const QString unchanged = QStringLiteral("unchanged design");
        const auto beside = [&](const QString &name, std::vector<double> Series::*of) {
            Bench::reportBeside(name, unchanged,
                                (before.*of).empty() ? QStringLiteral("not measured")
                                                     : fixed(before.median(before.*of)));
        };
        const QString program = figure.arg(QString()).arg(size.width()).arg(size.height());
        const QString both =
            figure.arg(QStringLiteral(" + Xvfb")).arg(size.width()).arg(size.height());
        Bench::reportInfo(program, Bench::summarise(now.app), unit, note);
        beside(program, &Series::app);
        Bench::reportInfo(both, Bench::summarise(now.both), unit, note);
        beside(both, &Series::both);
        if (!toReference.empty())
            Bench::reportInfo(both + QStringLiteral(", over the same of the unchanged design"),
                              Bench::summarise(toReference), QStringLiteral("times"),
                              QStringLiteral("%1 of %2 runs, each over the unchanged design "
                                             "counted at the same time")
                                  .arg(toReference.size())
                                  .arg(runs));
    }
    return allOk;
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir ownConfig;
    qputenv("XDG_CONFIG_HOME", ownConfig.path().toLocal8Bit());
    QCoreApplication driver(argc, argv);
    std::signal(SIGTERM, stopChildrenAndQuit);
    std::signal(SIGINT, stopChildrenAndQuit);
    std::signal(SIGHUP, stopChildrenAndQuit);
    const QStringList args = driver.arguments();
    const int runs = int(Bench::option(args, QStringLiteral("--runs"), 3));
    countInstructions = args.contains(QStringLiteral("--instructions"));
    // The clocks draw more at each new minute than at a second: counted, the
    // runs are whole minutes, so that each holds as many of them.
    const double asked = Bench::option(args, QStringLiteral("--seconds"), 30);
    const double seconds =
        countInstructions ? 60.0 * std::max(1.0, std::ceil(asked / 60.0)) : asked;
    // Under callgrind the window needs about 20 s to come up at 3840x2160.
    const double warmUp =
        Bench::option(args, QStringLiteral("--warm-up"), countInstructions ? 40 : 3);
    const auto path = [&](const QString &name) {
        const int i = args.indexOf(name);
        return i >= 0 && i + 1 < args.size() ? args.at(i + 1) : QString();
    };
    const QString appPath = path(QStringLiteral("--app"));
    const QString simPath = path(QStringLiteral("--sim"));
    if (appPath.isEmpty() || simPath.isEmpty()) {
        std::fprintf(stderr, "usage: bench_cpu --app TALVIX-METERS --sim CONSOLE-SIM "
                             "[--reference-app TALVIX-METERS] [--jack-meter JKMETER "
                             "--jack-signal BENCH_JACK_SIGNAL] [--bare-window BENCH_BARE_WINDOW] "
                             "[--smaps FOLDER] [--runs N] "
                             "[--seconds S] [--warm-up S] [--instructions]\n");
        return 2;
    }

    // The design before the drawing work, built by scripts/bench from its
    // commit, runs in the same run, one run of each in turn, as the machine's
    // load changes.
    const QString referencePath = path(QStringLiteral("--reference-app"));
    if (countInstructions)
        return countAtRest(appPath, referencePath, runs, seconds, warmUp) ? 0 : 1;
    // Each program's /proc/PID/smaps at the end of its run, for finding which
    // mapping holds the memory.
    const QString smapsFolder = path(QStringLiteral("--smaps"));
    const auto smapsFile = [&](const char *who, const QString &at, bool online, int run) {
        if (smapsFolder.isEmpty())
            return QString();
        QDir().mkpath(smapsFolder);
        return QStringLiteral("%1/%2-%3-%4-%5.smaps")
            .arg(smapsFolder, QLatin1String(who), at,
                 online ? QStringLiteral("online") : QStringLiteral("offline"))
            .arg(run + 1);
    };

    const QString meterPath = path(QStringLiteral("--jack-meter"));
    JackServer jack;
    bool peers = !meterPath.isEmpty();
    if (peers && !jack.start(path(QStringLiteral("--jack-signal")))) {
        std::fprintf(stderr, "bench_cpu: no JACK server, the JACK meter is left out\n");
        peers = false;
    }

    // The frames run at twice the console's 25 reports a second, a display's
    // pace: the bare window wakes as often.
    const QString barePath = path(QStringLiteral("--bare-window"));
    constexpr int frameRate = 50;
    const QString bareColumn = QStringLiteral("bare Qt window at %1 frames/s").arg(frameRate);
    const QString xcbColumn = QStringLiteral("bare X client at %1 frames/s").arg(frameRate);

    constexpr int limitedFrames = 25;

    const QString unchanged = QStringLiteral("unchanged design");
    const QString peerColumn = QStringLiteral("JACK meter 100/s, 25/s");
    bool allOk = true;
    for (const QSize size : {QSize(1920, 1080), QSize(3840, 2160)}) {
        const QString at = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        const bool fullHd = size.width() == 1920;
        for (const bool online : {true, false}) {
            // The JACK meter's figures were taken on a 1920x1080 screen.
            const bool withPeers = peers && fullHd && online;
            const bool withBare = !barePath.isEmpty() && online;
            Series now, before, peer100, peer25, bare, bareXcb, limited;
            // Program + X server over the same of the program measured just
            // before or after it, run by run: machines of this kind differ up
            // to six times in their absolute figures, and the load moves from
            // minute to minute, but the ratio of two programs measured in turn
            // holds. Judged as the median over the runs.
            std::vector<double> toFloor, toXcb, toPeer, toReference;
            const auto ratio = [](std::vector<double> &into, const Sample &ours,
                                  const Sample &theirs) {
                if (ours.ok && theirs.ok && theirs.app + theirs.xserver > 0)
                    into.push_back((ours.app + ours.xserver) / (theirs.app + theirs.xserver));
            };
            // The operator's lowest useful limit at 25 reports a second: one
            // frame a report. Shown for scale, at full HD.
            const bool withLimit = online && fullHd;
            for (int r = 0; r < runs; ++r) {
                const Sample s = measure(appPath, simPath, size, online, seconds, warmUp,
                                         smapsFile("now", at, online, r));
                if (s.ok)
                    now.add(s);
                else
                    allOk = false;
                if (!referencePath.isEmpty()) {
                    const Sample b = measure(referencePath, simPath, size, online, seconds, warmUp,
                                             smapsFile("unchanged", at, online, r));
                    if (b.ok)
                        before.add(b);
                    ratio(toReference, s, b);
                }
                if (withLimit) {
                    const Sample l = measure(appPath, simPath, size, online, seconds, warmUp,
                                             QString(), limitedFrames);
                    if (l.ok)
                        limited.add(l);
                }
                if (withBare) {
                    const Sample b = measureBare(barePath, false, size, frameRate, seconds, warmUp);
                    if (b.ok)
                        bare.add(b);
                    ratio(toFloor, s, b);
                    const Sample x = measureBare(barePath, true, size, frameRate, seconds, warmUp);
                    if (x.ok)
                        bareXcb.add(x);
                    ratio(toXcb, s, x);
                }
                if (withPeers) {
                    const Sample p = measurePeer(meterPath, jack, 100, seconds, warmUp);
                    if (p.ok)
                        peer100.add(p);
                    ratio(toPeer, s, p);
                    const Sample q = measurePeer(meterPath, jack, 25, seconds, warmUp);
                    if (q.ok)
                        peer25.add(q);
                }
            }
            const QString note =
                QStringLiteral("%1 of %2 runs x %3 s").arg(now.app.size()).arg(runs).arg(seconds);
            // The unchanged design and the JACK meter beside a figure of ours.
            const auto median = [](const Series &series, std::vector<double> Series::*of) {
                return (series.*of).empty() ? QStringLiteral("-")
                                            : fixed(series.median(series.*of));
            };
            const auto beside = [&](const QString &figure, std::vector<double> Series::*of,
                                    std::vector<double> Series::*peerOf = nullptr) {
                Bench::reportBeside(figure, unchanged,
                                    (before.*of).empty() ? QStringLiteral("not measured")
                                                         : median(before, of));
                if (withBare && of != &Series::rss) {
                    Bench::reportBeside(figure, bareColumn, median(bare, of));
                    Bench::reportBeside(figure, xcbColumn, median(bareXcb, of));
                }
                if (!withPeers)
                    return;
                peerOf = peerOf ? peerOf : of;
                Bench::reportBeside(figure, peerColumn,
                                    median(peer100, peerOf) + QStringLiteral(", ") +
                                        median(peer25, peerOf));
            };
            const QString what = online ? QStringLiteral(" online, 25 reports/s, programme")
                                        : QStringLiteral(" offline, at rest");
            const QString program = QStringLiteral("CPU talvix-meters ") + at + what;
            const QString xserver = QStringLiteral("CPU Xvfb ") + at + what;
            const QString both = QStringLiteral("CPU talvix-meters + Xvfb ") + at + what;
            const QString wakeups = QStringLiteral("main-thread wake-ups ") + at + what;
            const QString memory = QStringLiteral("resident memory talvix-meters ") + at + what;
            // The absolute figures are this machine's, shown for scale; the
            // targets are the ratios below.
            Bench::reportInfo(program, Bench::summarise(now.app), QStringLiteral("% of a core"),
                              note);
            beside(program, &Series::app);
            Bench::reportInfo(xserver, Bench::summarise(now.xserver), QStringLiteral("% of a core"),
                              note);
            beside(xserver, &Series::xserver);
            // Offline too: the program's figure alone leaves out what its
            // drawing costs the X server.
            Bench::reportInfo(both, Bench::summarise(now.both), QStringLiteral("% of a core"),
                              note);
            beside(both, &Series::both);
            const auto ratioNote = [&](const std::vector<double> &ratios, const char *whose) {
                return QStringLiteral("%1 of %2 runs, each over %3 measured in turn with it")
                    .arg(ratios.size())
                    .arg(runs)
                    .arg(QLatin1String(whose));
            };
            const QString over = both + QStringLiteral(", over the same of ");
            if (!toReference.empty())
                Bench::reportInfo(over + unchanged, Bench::summarise(toReference),
                                  QStringLiteral("times"),
                                  ratioNote(toReference, "the unchanged design + its Xvfb"));
            if (online) {
                if (withBare) {
                    Bench::report(over + bareColumn, Bench::summarise(toFloor),
                                  QStringLiteral("times"), 1.25, false,
                                  ratioNote(toFloor, "the bare Qt window + its Xvfb"));
                    Bench::reportInfo(over + xcbColumn, Bench::summarise(toXcb),
                                      QStringLiteral("times"),
                                      ratioNote(toXcb, "the bare X client + its Xvfb"));
                }
                if (withPeers)
                    Bench::report(over + QStringLiteral("the JACK meter at 100 redraws/s"),
                                  Bench::summarise(toPeer), QStringLiteral("times"), 1.0, false,
                                  ratioNote(toPeer, "the JACK meter + its Xvfb"));
            }
            // A count, the same on every machine: at 25 reports a second, one
            // frame after each report and one between two.
            Bench::report(wakeups, Bench::summarise(now.wakeups), QStringLiteral("per s"),
                          online ? 55.0 : 5.0, false, note);
            beside(wakeups, &Series::wakeups);
            if (withLimit) {
                const QString at25 = QStringLiteral(", at most %1 frames/s").arg(limitedFrames);
                const QString limitedNote = QStringLiteral("%1 of %2 runs x %3 s")
                                                .arg(limited.app.size())
                                                .arg(runs)
                                                .arg(seconds);
                Bench::reportInfo(program + at25, Bench::summarise(limited.app),
                                  QStringLiteral("% of a core"), limitedNote);
                Bench::reportInfo(both + at25, Bench::summarise(limited.both),
                                  QStringLiteral("% of a core"), limitedNote);
                Bench::reportInfo(wakeups + at25, Bench::summarise(limited.wakeups),
                                  QStringLiteral("per s"), limitedNote);
            }
            if (online) {
                // At 1920x1080 no more than the design before (60 MB where it
                // was not measured beside). At 3840x2160 the caches that save
                // drawing each second grow with the area: shown for scale.
                const bool measuredBefore = !before.rss.empty();
                const QString parts =
                    QStringLiteral("; anon %1, file %2, shared %3 MB")
                        .arg(fixed(now.median(now.anon), 1), fixed(now.median(now.file), 1),
                             fixed(now.median(now.shmem), 1));
                if (fullHd)
                    Bench::report(memory, Bench::summarise(now.rss), QStringLiteral("MB"),
                                  measuredBefore ? before.median(before.rss) : 60.0, false,
                                  note + parts);
                else
                    Bench::reportInfo(memory, Bench::summarise(now.rss), QStringLiteral("MB"),
                                      note + parts);
                // The JACK meter's without JACK's shared memory (about 100 MB
                // of buffers mapped by every client).
                beside(memory, &Series::rss, &Series::own);
            }
        }
    }
    return allOk ? 0 : 1;
}
