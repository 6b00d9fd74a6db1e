// SPDX-License-Identifier: GPL-3.0-or-later
// From the callback receiving a level report to the end of the paint that
// shows the new bar: the real window on the offscreen platform, reports
// delivered through the library's test double from a thread of their own.
#include "benchcommon.h"
#include "probe.h"

#include "orvanefake.h"

#include <QApplication>
#include <QTest>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <random>
#include <thread>

namespace {

std::vector<uint8_t> levels(float prog, float crm)
{
    return OrvaneFake::Payload().f32(prog).f32(prog).f32(0).f32(0).f32(crm).f32(crm).bytes();
}

struct Measurement
{
    std::mutex mutex;
    std::condition_variable shown;
    bool pending = false;
    double level = 0;
    double sentAt = 0;
    double latency = -1;
};

// Returns the latencies in ms of one run; a report whose bar never appeared
// within a second counts as a second. Each rise comes either to bars at rest
// on the floor, which have no frames to wait for, or to bars falling from the
// top of the scale, whose frames run on the display's grid.
std::vector<double> run(int reports, QSize size, bool falling, int *lost)
{
    OrvaneFake::reset();
    MainWindow window;
    window.resize(size);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return {};
    ZELPPMMeter *meter = MainWindowProbe::form<ZELPPMMeter>(window, "ProgLeft");
    // Online first: going online swaps the artwork and rescales once, which
    // is not the steady path being measured.
    OrvaneFake::deliverFromThread(ORVANE_MSG_LEVELS, levels(-50, -50));
    QTest::qWait(300);
    if (!window.link().isOnline())
        return {};

    Measurement m;
    const auto painted = [&] {
        const double end = Bench::nowMs();
        std::lock_guard<std::mutex> lock(m.mutex);
        if (m.pending && meter->getdBPosition() >= m.level - 0.01) {
            m.latency = end - m.sentAt;
            m.pending = false;
            m.shown.notify_one();
        }
    };
    // The frames paint the bars themselves and flush them; Qt's paint
    // events come only where the window composes the rows itself.
    AfterEvent watch(meter, {QEvent::Paint}, [&](QEvent::Type) { painted(); });
    QObject::connect(&window, &MainWindow::metersDrawn, painted);

    std::vector<double> latencies;
    latencies.reserve(size_t(reports));
    *lost = 0;
    std::thread sender([&] {
        std::mt19937 random(12345);
        std::uniform_int_distribution<int> phase(0, 9999);
        std::uniform_int_distribution<int> fall(30000, 60000);
        for (int i = 0; i < reports; ++i) {
            if (falling) {
                // Down from the top, where the bar crosses rows at every frame;
                // the rise comes at a random phase of those frames.
                OrvaneFake::deliver(ORVANE_MSG_LEVELS, levels(-50, -50));
                std::this_thread::sleep_for(std::chrono::microseconds(fall(random)));
            } else {
                // Back to the floor, targets and bars alike, so that every
                // report is a visible rise and its bar follows at the next tick.
                OrvaneFake::deliver(ORVANE_MSG_LEVELS, levels(-50, -50));
                QMetaObject::invokeMethod(
                    &window, [&] { window.frames().rest(); }, Qt::BlockingQueuedConnection);
                // A random phase against the frame clock, as a console's clock has.
                std::this_thread::sleep_for(std::chrono::microseconds(phase(random)));
            }

            const float level = falling ? 5.0f : float(-20 + i % 15);
            std::unique_lock<std::mutex> lock(m.mutex);
            m.level = level;
            m.latency = -1;
            m.pending = true;
            m.sentAt = Bench::nowMs();
            lock.unlock();
            OrvaneFake::deliver(ORVANE_MSG_LEVELS, levels(level, level));
            lock.lock();
            if (!m.shown.wait_for(lock, std::chrono::seconds(1), [&] { return !m.pending; })) {
                m.pending = false;
                ++*lost;
                latencies.push_back(1000.0);
            } else {
                latencies.push_back(m.latency);
            }
        }
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    });
    qApp->exec();
    sender.join();
    return latencies;
}

} // namespace

int main(int argc, char *argv[])
{
    Bench::InProcessEnvironment environment;
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int runs = int(Bench::option(args, QStringLiteral("--runs"), 3));
    const int reports = int(Bench::option(args, QStringLiteral("--reports"), 10000));

    int lostTotal = 0;
    // A tenth of the reports for the falling bars: each waits for a fall.
    for (const bool falling : {false, true}) {
        const int count = falling ? std::max(1, reports / 10) : reports;
        std::vector<double> p50s, p99s, maxes;
        int lostHere = 0;
        for (int r = 0; r < runs; ++r) {
            int lost = 0;
            const std::vector<double> latencies = run(count, QSize(1920, 1080), falling, &lost);
            if (latencies.empty()) {
                std::fprintf(stderr, "bench_latency: the window was never exposed\n");
                return 1;
            }
            lostHere += lost;
            p50s.push_back(Bench::percentile(latencies, 50));
            p99s.push_back(Bench::percentile(latencies, 99));
            maxes.push_back(Bench::percentile(latencies, 100));
        }
        lostTotal += lostHere;
        const QString note = QStringLiteral("%1 runs x %2 reports at 1920x1080, %3 never shown")
                                 .arg(runs)
                                 .arg(count)
                                 .arg(lostHere);
        const QString name = falling
                                 ? QStringLiteral("latency report to painted bar, bars falling ")
                                 : QStringLiteral("latency report to painted bar ");
        Bench::reportInfo(name + QStringLiteral("p50"), Bench::summarise(p50s),
                          QStringLiteral("ms"), note);
        Bench::report(name + QStringLiteral("p99"), Bench::summarise(p99s), QStringLiteral("ms"),
                      12.0, false, note);
        Bench::reportInfo(name + QStringLiteral("max"), Bench::summarise(maxes),
                          QStringLiteral("ms"), note);
    }
    return lostTotal == 0 ? 0 : 1;
}
