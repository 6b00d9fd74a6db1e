// SPDX-License-Identifier: GPL-3.0-or-later
// What the eye sees of time on the real window (offscreen): how fast a bar
// falls, measured over four seconds, with the machine idle and with every
// core busy; and how late after each wall-clock second the two clocks have
// painted the new second. Uses only the form and the library's test double,
// so scripts/bench builds the same file against the unchanged design too.
#include "benchcommon.h"
#include "probe.h"

#include "orvanefake.h"

#include <QApplication>
#include <QDateTime>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <cmath>

namespace {

std::vector<uint8_t> levels(float db)
{
    return OrvaneFake::Payload().f32(db).f32(db).f32(0).f32(0).f32(db).f32(db).bytes();
}

// Runs the event loop as the program does, asleep in its poll until a timer
// or an event is due; QTest::qWait would poll it only every 10 ms.
void waitMs(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// Calls a function after each frame that painted the meters itself, in a
// design whose window says so; the design before painted them only in their
// paint events.
template <typename Window, typename Function>
auto onMetersDrawn(Window &window, Function f, int)
    -> decltype(&Window::metersDrawn, QMetaObject::Connection())
{
    return QObject::connect(&window, &Window::metersDrawn, f);
}
template <typename Window, typename Function>
QMetaObject::Connection onMetersDrawn(Window &, Function, long)
{
    return {};
}

// dB per second over four seconds of a fall from +5 dB to the floor.
double fallRate(MainWindow &window)
{
    ZELPPMMeter *meter = MainWindowProbe::form<ZELPPMMeter>(window, "ProgLeft");
    OrvaneFake::deliverFromThread(ORVANE_MSG_LEVELS, levels(5.0f));
    waitMs(300);
    double lastAt = -1;
    double lastLevel = 0;
    double start = 0;
    const auto painted = [&] {
        const double t = Bench::nowMs();
        if (t - start <= 4000.0) {
            lastAt = t;
            lastLevel = meter->getdBPosition();
        }
    };
    AfterEvent watch(meter, {QEvent::Paint}, [&](QEvent::Type) { painted(); });
    const QMetaObject::Connection frames = onMetersDrawn(window, painted, 0);
    start = Bench::nowMs();
    OrvaneFake::deliverFromThread(ORVANE_MSG_LEVELS, levels(-50.0f));
    waitMs(4300);
    QObject::disconnect(frames);
    if (lastAt < start + 3000)
        return -1;
    // The bar shows whole 10 ms steps: the last step before the paint.
    const double elapsed = std::floor((lastAt - start) / 10.0) * 10.0 / 1000.0;
    return (5.0 - lastLevel) / elapsed;
}

// Milliseconds after each second boundary at which a clock finished painting
// the new second.
std::vector<double> clockLateness(MainWindow &window, QWidget *clock, int seconds)
{
    std::vector<double> late;
    int shown = -1;
    AfterEvent watch(clock, {QEvent::Paint}, [&](QEvent::Type) {
        const QTime now = QTime::currentTime();
        if (now.second() == shown)
            return;
        shown = now.second();
        late.push_back(now.msec());
    });
    Q_UNUSED(window);
    waitMs(seconds * 1000 + 200);
    // The first paint may be a paint for another reason.
    if (!late.empty())
        late.erase(late.begin());
    return late;
}

} // namespace

int main(int argc, char *argv[])
{
    Bench::InProcessEnvironment environment;
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int runs = int(Bench::option(args, QStringLiteral("--runs"), 3));
    const int seconds = int(Bench::option(args, QStringLiteral("--seconds"), 30));
    const QString label = args.contains(QStringLiteral("--unchanged"))
                              ? QStringLiteral(" (unchanged design)")
                              : QString();

    OrvaneFake::reset();
    MainWindow window;
    window.resize(1920, 1080);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    OrvaneFake::deliverFromThread(ORVANE_MSG_LEVELS, levels(-50.0f));
    waitMs(300);

    std::vector<double> idle, busy;
    for (int r = 0; r < runs; ++r)
        idle.push_back(fallRate(window));
    // Every core busy, at the same priority as the meter bridge.
    QProcess stress;
    stress.start(QStringLiteral("stress-ng"),
                 {QStringLiteral("--cpu"), QString::number(QThread::idealThreadCount()),
                  QStringLiteral("--timeout"), QString::number(runs * 5 + 10),
                  QStringLiteral("--quiet")});
    const bool stressed = stress.waitForStarted(5000);
    waitMs(1000);
    for (int r = 0; r < runs; ++r)
        busy.push_back(fallRate(window));
    if (stressed) {
        stress.terminate();
        stress.waitForFinished(5000);
    }

    // Within 1 % of 13.3 dB/s either way.
    const auto error = [](std::vector<double> rates) {
        for (double &r : rates)
            r = r < 0 ? 100.0 : 100.0 * std::abs(r - 13.3) / 13.3;
        return rates;
    };
    const QString note = QStringLiteral("%1 falls of 4 s, 1920x1080").arg(runs);
    Bench::reportInfo(QStringLiteral("fall rate, idle") + label, Bench::summarise(idle),
                      QStringLiteral("dB/s"), note);
    Bench::report(QStringLiteral("fall rate error, idle") + label, Bench::summarise(error(idle)),
                  QStringLiteral("%"), 1.0, false, note);
    Bench::reportInfo(QStringLiteral("fall rate, every core busy") + label, Bench::summarise(busy),
                      QStringLiteral("dB/s"),
                      note + (stressed ? QStringLiteral(", stress-ng on every core")
                                       : QStringLiteral(", stress-ng missing")));
    Bench::report(QStringLiteral("fall rate error, every core busy") + label,
                  Bench::summarise(error(busy)), QStringLiteral("%"), 1.0, false, note);

    // The bars at rest, so that only the clocks paint.
    OrvaneFake::deliverFromThread(ORVANE_MSG_LEVELS, levels(-50.0f));
    waitMs(5000);
    const struct
    {
        const char *name;
        QWidget *widget;
    } clocks[] = {{"digital", MainWindowProbe::form<ZELDigitalClock>(window, "DigitalClock")},
                  {"analog", MainWindowProbe::form<ZELAnalogClock>(window, "AnalogClock")}};
    for (const auto &c : clocks) {
        std::vector<double> p99s;
        std::vector<double> all;
        for (int r = 0; r < runs; ++r) {
            const std::vector<double> late = clockLateness(window, c.widget, seconds);
            if (late.empty())
                continue;
            p99s.push_back(Bench::percentile(late, 99));
            all.insert(all.end(), late.begin(), late.end());
        }
        Bench::report(QStringLiteral("%1 clock painted after the second, p99").arg(c.name) + label,
                      Bench::summarise(p99s), QStringLiteral("ms"), 5.0, false,
                      QStringLiteral("%1 runs x %2 s, median of all %3 ms")
                          .arg(runs)
                          .arg(seconds)
                          .arg(all.empty() ? -1.0 : Bench::percentile(all, 50)));
    }
    return 0;
}
