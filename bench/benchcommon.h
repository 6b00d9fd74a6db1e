// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Small helpers shared by the benchmarks: statistics over runs, the figures
// of /proc, free loopback ports, and the one line format that scripts/bench
// turns into its table.

#include <QByteArray>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUdpSocket>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <unistd.h>
#include <vector>

#include <QTemporaryDir>

namespace Bench {

// An in-process benchmark draws offscreen unless told otherwise and keeps its
// settings in a folder of its own, never the user's. Construct it before the
// QApplication, which reads both.
class InProcessEnvironment
{
public:
    InProcessEnvironment()
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    }

private:
    QTemporaryDir config;
};

inline double nowMs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Nearest-rank percentile; p in 0..100.
inline double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    size_t rank = size_t(p / 100.0 * double(values.size()) + 0.999999);
    rank = std::clamp<size_t>(rank, 1, values.size());
    return values[rank - 1];
}

struct Summary
{
    double median = 0;
    double min = 0;
    double max = 0;
    // False when there was nothing to summarise: such a figure is never met.
    bool valid = false;
};

inline Summary summarise(const std::vector<double> &runs)
{
    if (runs.empty())
        return {};
    return {percentile(runs, 50), *std::min_element(runs.begin(), runs.end()),
            *std::max_element(runs.begin(), runs.end()), true};
}

// One row of the table: figure, median, min, max, unit, the target and whether
// it is met (lower is better unless higherIsBetter). scripts/bench collects
// every line that starts with "RESULT".
inline void report(const QString &figure, const Summary &s, const QString &unit, double target,
                   bool higherIsBetter = false, const QString &note = QString())
{
    const bool met = s.valid && (higherIsBetter ? s.median >= target : s.median <= target);
    std::printf("RESULT\t%s\t%.3f\t%.3f\t%.3f\t%s\t%s %.3f\t%s\t%s\n", qPrintable(figure), s.median,
                s.min, s.max, qPrintable(unit), higherIsBetter ? ">=" : "<=", target,
                met ? "met" : "MISSED", qPrintable(note));
    std::fflush(stdout);
}

// A figure without a target, shown for scale.
inline void reportInfo(const QString &figure, const Summary &s, const QString &unit,
                       const QString &note = QString())
{
    std::printf("RESULT\t%s\t%.3f\t%.3f\t%.3f\t%s\t-\t-\t%s\n", qPrintable(figure), s.median, s.min,
                s.max, qPrintable(unit), qPrintable(note));
    std::fflush(stdout);
}

// A figure of something else measured in the same run, for the column of
// that name beside the figure of ours (e.g. "unchanged design").
inline void reportBeside(const QString &figure, const QString &column, const QString &value)
{
    std::printf("BESIDE\t%s\t%s\t%s\n", qPrintable(figure), qPrintable(column), qPrintable(value));
    std::fflush(stdout);
}

// CPU time (user + system) of a process in seconds, from /proc/<pid>/stat.
inline double processCpuSeconds(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = file.readAll();
    // The command name may hold spaces and parentheses: fields count from
    // the last ')'.
    const int end = line.lastIndexOf(')');
    if (end < 0)
        return -1;
    const QList<QByteArray> fields = line.mid(end + 2).split(' ');
    // Fields 14 and 15 of the file are the 12th and 13th after the name.
    if (fields.size() < 13)
        return -1;
    const double ticks = double(sysconf(_SC_CLK_TCK));
    return (fields.at(11).toDouble() + fields.at(12).toDouble()) / ticks;
}

// The CPU time of a process in seconds from the kernel's own account in
// nanoseconds, its ended threads too: /proc/<pid>/stat counts in ticks of
// 10 ms, which over 30 s is a step of 0.03 % of a core, the size of what is
// measured at rest. -1 where the process's clock cannot be read.
inline double processCpuSecondsExact(qint64 pid)
{
    clockid_t clock;
    timespec now{};
    if (clock_getcpuclockid(pid_t(pid), &clock) != 0 || clock_gettime(clock, &now) != 0)
        return -1;
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Asks a child to end, and ends it if it does not within 5 s.
inline void stopProcess(QProcess &p)
{
    if (p.state() == QProcess::NotRunning)
        return;
    p.terminate();
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished(5000);
    }
}

// A "VmRSS"-style entry of /proc/<pid>/status in MB (of 1024 × 1024 bytes).
inline double statusMb(qint64 pid, const char *key)
{
    QFile file(pid ? QStringLiteral("/proc/%1/status").arg(pid)
                   : QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith(prefix)) {
            const QList<QByteArray> parts = line.mid(prefix.size()).simplified().split(' ');
            return parts.value(0).toDouble() / 1024.0;
        }
    }
    return -1;
}

// A UDP port on loopback that was free a moment ago.
inline quint16 freeUdpPort()
{
    QUdpSocket socket;
    if (!socket.bind(QHostAddress(QHostAddress::LocalHost), 0))
        return 0;
    return socket.localPort();
}

// A TCP port on loopback that was free a moment ago.
inline quint16 freeTcpPort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

// Something listens on this loopback port.
inline bool portOpen(quint16 port)
{
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, port);
    return s.waitForConnected(200);
}

// The console link of a benchmark's settings file: the simulator on
// loopback at its own pair of ports.
inline void setConsoleLink(QSettings &s, quint16 consolePort, quint16 bridgePort)
{
    s.setValue("remote_host", "127.0.0.1");
    s.setValue("udp_send", consolePort);
    s.setValue("udp_recv", bridgePort);
    s.setValue("use_default_ports", false);
}

// The simulator playing programme at 25 level reports a second to that pair.
inline void startProgramme(QProcess &sim, const QString &simPath, quint16 consolePort,
                           quint16 bridgePort, const QStringList &extra = {})
{
    sim.start(simPath,
              QStringList{"--host", "127.0.0.1", "--listen-port", QString::number(consolePort),
                          "--send-port", QString::number(bridgePort), "--rate", "25", "--motion",
                          "programme"} +
                  extra);
}

// Lets the event loop run for a while, so the window goes on meanwhile.
inline void waitMs(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// "--name value" from the command line, or the fallback.
inline double option(const QStringList &args, const QString &name, double fallback)
{
    const int i = args.indexOf(name);
    if (i < 0 || i + 1 >= args.size())
        return fallback;
    bool ok = false;
    const double v = args.at(i + 1).toDouble(&ok);
    return ok ? v : fallback;
}

} // namespace Bench
