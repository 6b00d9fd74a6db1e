// SPDX-License-Identifier: GPL-3.0-or-later
// CPU cost of the real meter bridge and of the X server: talvix-meters on a
// private Xvfb, its window filling the screen, driven by the console
// simulator over loopback (or with no console at all), measured from
// /proc/<pid>/stat over a stretch of wall time after a warm-up.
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

#include <csignal>

namespace {

struct Sample
{
    double app = -1;
    double xserver = -1;
    double rssMb = -1;
    double wakeups = -1;
    QSize window;
    bool ok = false;
};

void stop(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(2000);
    }
}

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

// The size of the meter bridge's top-level window as the X server has it.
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

QSize windowSize(const QString &display)
{
    QProcess xwininfo;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    xwininfo.setProcessEnvironment(env);
    xwininfo.start(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
    if (!xwininfo.waitForFinished(5000))
        return {};
    const QRegularExpression line(
        QStringLiteral("\\(\"talvix-meters\" \"Talvix Meters\"\\)\\s+(\\d+)x(\\d+)"));
    const QRegularExpressionMatch m = line.match(QString::fromLocal8Bit(xwininfo.readAll()));
    return m.hasMatch() ? QSize(m.captured(1).toInt(), m.captured(2).toInt()) : QSize();
}

Sample measure(const QString &appPath, const QString &simPath, QSize size, bool online,
               double seconds, double warmUp)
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
    }

    // Xvfb picks a free display itself and names it on descriptor 3, so two
    // benchmarks (or a test's xvfb-run) never share a server.
    const QString displayFile = dir.path() + QStringLiteral("/display");
    QProcess xvfb;
    xvfb.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    xvfb.start(QStringLiteral("sh"),
               {QStringLiteral("-c"),
                QStringLiteral("exec Xvfb -displayfd 3 -nolisten tcp -screen 0 %1x%2x24 3>\"$0\" "
                               "2>/dev/null")
                    .arg(size.width())
                    .arg(size.height()),
                displayFile});
    xvfb.waitForStarted(5000);
    QString display;
    QElapsedTimer waited;
    waited.start();
    while (display.isEmpty() && waited.elapsed() < 10000 && xvfb.state() == QProcess::Running) {
        QThread::msleep(20);
        QFile file(displayFile);
        if (file.open(QIODevice::ReadOnly))
            display = QString::fromLatin1(file.readAll()).trimmed();
    }
    if (display.isEmpty()) {
        std::fprintf(stderr, "bench_cpu: Xvfb did not start\n");
        stop(xvfb);
        return s;
    }

    QProcess console;
    if (online) {
        console.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        console.start(simPath, {QStringLiteral("--host"), QStringLiteral("127.0.0.1"),
                                QStringLiteral("--listen-port"), QString::number(consolePort),
                                QStringLiteral("--send-port"), QString::number(bridgePort),
                                QStringLiteral("--rate"), QStringLiteral("25"),
                                QStringLiteral("--motion"), QStringLiteral("programme")});
        if (!console.waitForStarted(5000)) {
            std::fprintf(stderr, "bench_cpu: console-sim did not start\n");
            stop(xvfb);
            return s;
        }
    }

    QProcess app;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":") + display);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    app.setStandardOutputFile(QProcess::nullDevice());
    app.start(appPath, QStringList());
    if (app.waitForStarted(5000)) {
        QThread::msleep(static_cast<unsigned long>(warmUp * 1000));
        s.window = windowSize(QStringLiteral(":") + display);
        const double appStart = Bench::processCpuSeconds(app.processId());
        const double xStart = Bench::processCpuSeconds(xvfb.processId());
        const double switchesStart = mainThreadSwitches(app.processId());
        const double wallStart = Bench::nowMs();
        QThread::msleep(static_cast<unsigned long>(seconds * 1000));
        const double appEnd = Bench::processCpuSeconds(app.processId());
        const double xEnd = Bench::processCpuSeconds(xvfb.processId());
        const double switchesEnd = mainThreadSwitches(app.processId());
        const double wall = (Bench::nowMs() - wallStart) / 1000.0;
        s.rssMb = Bench::statusMb(app.processId(), "VmRSS");
        s.ok = s.window == size && appStart >= 0 && appEnd >= 0 && xStart >= 0 && xEnd >= 0 &&
               app.state() == QProcess::Running;
        s.app = 100.0 * (appEnd - appStart) / wall;
        s.xserver = 100.0 * (xEnd - xStart) / wall;
        s.wakeups = (switchesEnd - switchesStart) / wall;
    } else {
        std::fprintf(stderr, "bench_cpu: talvix-meters did not start\n");
    }
    if (s.window != size)
        std::fprintf(stderr, "bench_cpu: the window is %dx%d, not %dx%d\n", s.window.width(),
                     s.window.height(), size.width(), size.height());
    stop(app);
    if (app.exitStatus() != QProcess::NormalExit || app.exitCode() != 0)
        std::fprintf(stderr, "bench_cpu: talvix-meters did not quit cleanly\n");
    stop(console);
    stop(xvfb);
    return s;
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir ownConfig;
    qputenv("XDG_CONFIG_HOME", ownConfig.path().toLocal8Bit());
    QCoreApplication driver(argc, argv);
    const QStringList args = driver.arguments();
    const int runs = int(Bench::option(args, QStringLiteral("--runs"), 3));
    const double seconds = Bench::option(args, QStringLiteral("--seconds"), 60);
    const double warmUp = Bench::option(args, QStringLiteral("--warm-up"), 3);
    const auto path = [&](const QString &name) {
        const int i = args.indexOf(name);
        return i >= 0 && i + 1 < args.size() ? args.at(i + 1) : QString();
    };
    const QString appPath = path(QStringLiteral("--app"));
    const QString simPath = path(QStringLiteral("--sim"));
    if (appPath.isEmpty() || simPath.isEmpty()) {
        std::fprintf(stderr, "usage: bench_cpu --app TALVIX-METERS --sim CONSOLE-SIM "
                             "[--reference-app TALVIX-METERS] [--runs N] [--seconds S] "
                             "[--warm-up S]\n");
        return 2;
    }

    // The design before the drawing work, built by scripts/bench from its
    // commit, runs in the same run, one run of each in turn, as the machine's
    // load changes.
    const QString referencePath = path(QStringLiteral("--reference-app"));

    struct Series
    {
        std::vector<double> app, xserver, both, rss, wakeups;
        void add(const Sample &s)
        {
            app.push_back(s.app);
            xserver.push_back(s.xserver);
            both.push_back(s.app + s.xserver);
            rss.push_back(s.rssMb);
            wakeups.push_back(s.wakeups);
        }
    };
    const auto beside = [](const std::vector<double> &runs) {
        if (runs.empty())
            return QStringLiteral("; unchanged design not measured");
        return QStringLiteral("; unchanged design %1")
            .arg(Bench::summarise(runs).median, 0, 'f', 2);
    };

    bool allOk = true;
    for (const QSize size : {QSize(1920, 1080), QSize(3840, 2160)}) {
        const QString at = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        const bool fullHd = size.width() == 1920;
        for (const bool online : {true, false}) {
            Series now, before;
            for (int r = 0; r < runs; ++r) {
                const Sample s = measure(appPath, simPath, size, online, seconds, warmUp);
                if (s.ok)
                    now.add(s);
                else
                    allOk = false;
                if (!referencePath.isEmpty()) {
                    const Sample b = measure(referencePath, simPath, size, online, seconds, warmUp);
                    if (b.ok)
                        before.add(b);
                }
            }
            const QString runsNote =
                QStringLiteral("%1 of %2 runs x %3 s").arg(now.app.size()).arg(runs).arg(seconds);
            const auto note = [&](const std::vector<double> &ref) {
                return runsNote + beside(ref);
            };
            if (online) {
                const QString what = QStringLiteral(" online, 25 reports/s, programme");
                Bench::report(QStringLiteral("CPU talvix-meters ") + at + what,
                              Bench::summarise(now.app), QStringLiteral("% of a core"),
                              fullHd ? 1.0 : 1.5, false, note(before.app));
                Bench::reportInfo(QStringLiteral("CPU Xvfb ") + at + what,
                                  Bench::summarise(now.xserver), QStringLiteral("% of a core"),
                                  note(before.xserver));
                Bench::report(QStringLiteral("CPU talvix-meters + Xvfb ") + at + what,
                              Bench::summarise(now.both), QStringLiteral("% of a core"),
                              fullHd ? 1.5 : 2.0, false, note(before.both));
                Bench::report(QStringLiteral("main-thread wake-ups ") + at + what,
                              Bench::summarise(now.wakeups), QStringLiteral("per s"), 70.0, false,
                              note(before.wakeups));
                if (fullHd)
                    Bench::report(QStringLiteral("resident memory talvix-meters ") + at + what,
                                  Bench::summarise(now.rss), QStringLiteral("MB"), 60.0, false,
                                  note(before.rss));
            } else {
                const QString what = QStringLiteral(" offline, at rest");
                Bench::report(QStringLiteral("CPU talvix-meters ") + at + what,
                              Bench::summarise(now.app), QStringLiteral("% of a core"), 0.2, false,
                              note(before.app));
                Bench::reportInfo(QStringLiteral("CPU Xvfb ") + at + what,
                                  Bench::summarise(now.xserver), QStringLiteral("% of a core"),
                                  note(before.xserver));
                Bench::report(QStringLiteral("main-thread wake-ups ") + at + what,
                              Bench::summarise(now.wakeups), QStringLiteral("per s"), 5.0, false,
                              note(before.wakeups));
            }
        }
    }
    return allOk ? 0 : 1;
}
