// SPDX-License-Identifier: GPL-3.0-or-later
// A flood of level reports from a thread of their own, mixed with signal and
// module messages: how late the GUI's 10 ms meter tick gets, how much memory
// the flood costs, and whether the last signal and module states are shown.
#include "benchcommon.h"

#include "modulestrip.h"
#include "probe.h"

#include "orvanefake.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <thread>

namespace {

// %1 takes the module's number counted from 1 and %2 its colour, so module 0 when on gives
// "1-red.png". The filled text is compared whole with a button's style sheet, so it has to match
// character for character.
const QString sunken =
    QStringLiteral("image: url(:/resources/png/OrvaneMeterIcons2/sunken/%1-%2.png);");
const QString onAirSheet =
    QStringLiteral("image: url(:/resources/png/OrvaneMeterIcons2/signals/onair1-%1.png);");

struct Result
{
    double lateness99 = 0;
    double latenessMax = 0;
    double memoryGrowth = 0;
    double drain = 0;
    bool stateShown = false;
    bool stayedOnline = false;
    long messages = 0;
};

// Bit m of the pattern becomes the m-th of eight integers: pattern 5 gives 1, 0, 1, 0, 0, 0, 0, 0.
std::vector<uint8_t> moduleOnPayload(int pattern)
{
    OrvaneFake::Payload p;
    for (int m = 0; m < 8; ++m)
        p.i32((pattern >> m) & 1);
    return p.bytes();
}

// One run on a fresh window: a sender thread delivers the messages while this thread keeps the
// event loop turning and notes each meter tick. If the window is never exposed, the default Result
// goes back, with stateShown false, so the run counts as failed.
Result flood(int perSecond, int othersPerSecond, double seconds)
{
    OrvaneFake::reset();
    MainWindow window;
    window.resize(1920, 1080);
    window.show();
    Result r;
    if (!QTest::qWaitForWindowExposed(&window))
        return r;

    // Every module red when on, grey when off, so its button shows moduleOn.
    OrvaneFake::Payload colours;
    for (int m = 0; m < 8; ++m)
        colours.i32(1).i32(1).i32(0);
    OrvaneFake::deliverFromThread(ORVANE_MSG_MODULE_COLOURS, colours);
    OrvaneFake::deliverFromThread(ORVANE_MSG_LEVELS, OrvaneFake::Payload().f32(-20).zeros(20));
    // Lets the window work through the colours and the first level report before memory is read,
    // so their cost stays out of the growth.
    QTest::qWait(300);

    std::vector<double> ticks;
    // Room for twice the 100 ticks a second that a 10 ms timer gives, so the vector need not grow
    // during the flood.
    ticks.reserve(size_t(seconds * 200) + 100);
    QObject::connect(window.frames().timer(), &QTimer::timeout, &window,
                     [&] { ticks.push_back(Bench::nowMs()); });

    const double rssBefore = Bench::statusMb(0, "VmRSS");
    {
        // Peak resident memory counts from here on.
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        // The write is buffered and reaches the kernel when the file closes at the end of this
        // block, before the sender starts. If the file can't be opened, the peak read later is
        // that of the whole process, earlier runs included.
        if (clear.open(QIODevice::WriteOnly))
            clear.write("5");
    }

    std::atomic<bool> done{false};
    // The sender writes these three plain variables; this thread may read them only after the
    // join.
    int lastOnAir = 0;
    int lastPattern = 0;
    double floodEnd = 0;
    std::thread sender([&] {
        const double start = Bench::nowMs();
        const double end = start + seconds * 1000.0;
        long sent = 0;
        // Levels, and at othersPerSecond one of the other messages in between.
        const long every = std::max<long>(2, perSecond / std::max(1, othersPerSecond));
        for (double now = start; now < end; now = Bench::nowMs()) {
            // The count due follows from elapsed time, so a late wake-up is made good by a burst:
            // at 10000 a second, 3 ms after the start, 30 messages are due.
            const long due = long((now - start) * perSecond / 1000.0);
            if (sent >= due) {
                std::this_thread::sleep_for(std::chrono::microseconds(100));
                continue;
            }
            for (; sent < due; ++sent) {
                // One message in each group of "every" is not a level report. At 10000 and 100 a
                // second the group is 100, so messages 50, 150, 250 are the others, with n = 0, 1,
                // 2. The minimum group of 2 keeps level reports in the mix.
                if (sent % every == every / 2) {
                    const long n = sent / every;
                    if (n % 2) {
                        // Odd n switches the lamp: n = 1 sends 0, n = 3 sends 1, n = 5 sends 0
                        // again.
                        lastOnAir = int((n / 2) % 2);
                        OrvaneFake::deliver(ORVANE_MSG_ON_AIR,
                                            OrvaneFake::Payload().i32(lastOnAir).i32(0));
                    } else {
                        // Even n counts through the patterns: n = 0, 2, 4 send 0, 1, 2. Staying
                        // below 64 uses only the six modules that are checked afterwards.
                        lastPattern = int((n / 2) % 64);
                        OrvaneFake::deliver(ORVANE_MSG_MODULE_ON, moduleOnPayload(lastPattern));
                    }
                } else {
                    const float level = float(-40 + (sent % 40));
                    OrvaneFake::deliver(ORVANE_MSG_LEVELS, OrvaneFake::Payload()
                                                               .f32(level)
                                                               .f32(level)
                                                               .f32(0)
                                                               .f32(0)
                                                               .f32(level)
                                                               .f32(level)
                                                               .bytes());
                }
            }
        }
        r.messages = sent;
        floodEnd = Bench::nowMs();
        done = true;
    });

    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    sender.join();
    // Taken before the drain below, whose ticks must not count towards the lateness.
    const size_t ticksInFlood = ticks.size();

    // Compares the widgets with the last values sent, not with any earlier state, so it holds only
    // once the window has caught up. Call it after the join.
    const auto shown = [&] {
        if (MainWindowProbe::form<QLabel>(window, "label_onair1")->styleSheet() !=
            onAirSheet.arg(lastOnAir ? "active" : "inactive"))
            return false;
        for (int m = 0; m < 6; ++m) {
            const bool on = (lastPattern >> m) & 1;
            if (window.moduleStrip().button(m)->styleSheet() !=
                sunken.arg(m + 1).arg(on ? "red" : "grey"))
                return false;
        }
        return true;
    };
    QElapsedTimer drain;
    drain.start();
    // Gives up after 30 seconds; the check is then repeated so that a timeout is recorded as not
    // shown.
    while (!shown() && drain.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    r.stateShown = shown();
    r.drain = Bench::nowMs() - floodEnd;
    r.stayedOnline = window.link().isOnline();
    // Peak minus the level before the flood, so memory that was freed again still counts, as does
    // any used in the drain.
    r.memoryGrowth = Bench::statusMb(0, "VmHWM") - rssBefore;

    // A flood that stops the ticks altogether shows as one long gap up to
    // the end of the flood.
    std::vector<double> lateness;
    // Lateness is the gap between ticks beyond 10 ms: ticks at 0, 10 and 35 ms give 0 and 15. A
    // tick that follows early gives a negative value.
    for (size_t i = 1; i < ticksInFlood; ++i)
        lateness.push_back(ticks[i] - ticks[i - 1] - 10.0);
    if (ticksInFlood > 0)
        lateness.push_back(floodEnd - ticks[ticksInFlood - 1] - 10.0);
    else
        lateness.push_back(seconds * 1000.0);
    r.lateness99 = Bench::percentile(lateness, 99);
    r.latenessMax = Bench::percentile(lateness, 100);
    return r;
}

} // namespace

int main(int argc, char *argv[])
{
    Bench::InProcessEnvironment environment;
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int runs = int(Bench::option(args, QStringLiteral("--runs"), 3));
    const double seconds = Bench::option(args, QStringLiteral("--seconds"), 5);
    const int others = int(Bench::option(args, QStringLiteral("--others"), 100));

    bool allShown = true;
    struct Case
    {
        int rate;
        int others;
        bool targets;
    };
    // The last case is no console's traffic: every fiftieth message changes a
    // lamp or a module, to show what each change of picture costs.
    for (const Case c :
         {Case{10000, others, true}, Case{100000, others, true}, Case{100000, 2000, false}}) {
        std::vector<double> late99, lateMax, memory, drain;
        int shownRuns = 0;
        int onlineRuns = 0;
        long messages = 0;
        for (int i = 0; i < runs; ++i) {
            const Result r = flood(c.rate, c.others, seconds);
            late99.push_back(r.lateness99);
            lateMax.push_back(r.latenessMax);
            memory.push_back(r.memoryGrowth);
            drain.push_back(r.drain);
            shownRuns += r.stateShown;
            onlineRuns += r.stayedOnline;
            messages += r.messages;
        }
        // Counts for every case, including the one whose figures have no targets.
        allShown = allShown && shownRuns == runs;
        const QString at = QStringLiteral("flood %1/s + %2 others/s ").arg(c.rate).arg(c.others);
        const QString note = QStringLiteral("%1 runs x %2 s, %3 messages sent per run")
                                 .arg(runs)
                                 .arg(seconds)
                                 .arg(messages / runs);
        // A target of 0 means the figure is only reported, as are all figures of a case without
        // targets.
        const auto row = [&](const QString &figure, const std::vector<double> &values,
                             const QString &unit, double target, bool higher, const QString &n) {
            if (c.targets && target > 0)
                Bench::report(at + figure, Bench::summarise(values), unit, target, higher, n);
            else
                Bench::reportInfo(at + figure, Bench::summarise(values), unit, n);
        };
        row(QStringLiteral("tick lateness p99"), late99, QStringLiteral("ms"), 50.0, false, note);
        row(QStringLiteral("tick lateness max"), lateMax, QStringLiteral("ms"), 0, false, note);
        row(QStringLiteral("peak memory growth"), memory, QStringLiteral("MB"), 20.0, false, note);
        row(QStringLiteral("end of flood to last state shown"), drain, QStringLiteral("ms"), 0,
            false, note);
        // The target is the number of runs itself, and here higher is better.
        row(QStringLiteral("runs showing the last signal and module states"), {double(shownRuns)},
            QStringLiteral("runs"), runs, true,
            QStringLiteral("%1 of %2 stayed online").arg(onlineRuns).arg(runs));
    }
    // The exit code rests on the states shown alone; lateness, memory and staying online do not
    // enter into it.
    return allShown ? 0 : 1;
}
