// SPDX-License-Identifier: GPL-3.0-or-later
// Paint costs of the real window on the offscreen platform: a full-window
// paint (the artwork and every widget on it), one meter's paint, and the
// paint that rescales after a resize, at the design size, Full HD and 4K.
#include "benchcommon.h"
#include "probe.h"

#include "orvanefake.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QResizeEvent>
#include <QTest>

#include <cstdlib>
#include <cstring>
#include <map>

namespace {

// The time each widget spends in its own paint event, its children left out
// (they are painted after it returns), kept by object name.
class PaintTimes : public QObject
{
public:
    std::map<QString, std::vector<double>> times;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || inside)
            return false;
        inside = true;
        QElapsedTimer timer;
        timer.start();
        watched->event(event);
        const QString name = watched->objectName().isEmpty()
                                 ? QString::fromLatin1(watched->metaObject()->className())
                                 : watched->objectName();
        times[name].push_back(timer.nsecsElapsed() / 1e6);
        inside = false;
        return true;
    }

private:
    bool inside = false;
};

struct Figures
{
    std::vector<double> window;
    std::vector<double> copy;
    std::vector<double> meter;
    std::vector<double> rescale;
    std::vector<double> analogClock;
    std::vector<double> digitalClock;
    std::map<QString, std::vector<double>> widgets;
};

template <typename F> double timed(F &&f)
{
    const double start = Bench::nowMs();
    f();
    return Bench::nowMs() - start;
}

Figures measure(QSize size, int repeats, bool eachWidget)
{
    OrvaneFake::reset();
    MainWindow window;
    window.resize(size);
    window.show();
    Figures f;
    if (!QTest::qWaitForWindowExposed(&window))
        return f;
    // Online, with a bar standing, as the window is while on air.
    OrvaneFake::deliverFromThread(
        ORVANE_MSG_LEVELS,
        OrvaneFake::Payload().f32(-6).f32(-8).f32(0).f32(0).f32(-12).f32(-3).bytes());
    QTest::qWait(200);
    if (window.size() != size)
        std::fprintf(stderr, "bench_paint: window is %dx%d, not %dx%d\n", window.width(),
                     window.height(), size.width(), size.height());
    ZELPPMMeter *meter = MainWindowProbe::form<ZELPPMMeter>(window, "ProgLeft");

    // A repaint of the window alone leaves out its opaque children, which
    // cover their own pixels; a full repaint (an expose, a rescale) draws
    // them too, so every widget is marked and one synchronous paint draws all.
    const QList<QWidget *> children = window.findChildren<QWidget *>();
    const auto repaintAll = [&] {
        for (QWidget *child : children)
            child->update();
        window.repaint();
    };

    if (eachWidget) {
        PaintTimes paints;
        window.installEventFilter(&paints);
        for (QWidget *child : children)
            child->installEventFilter(&paints);
        for (int i = 0; i < repeats; ++i)
            repaintAll();
        f.widgets = paints.times;
        window.removeEventFilter(&paints);
        for (QWidget *child : children)
            child->removeEventFilter(&paints);
    }

    // The full repaints in a run of their own, as an expose repaints a window
    // painted before: right after a rescale its new images are cold, which
    // the rescale's own figure counts. Each beside a plain copy of as many
    // pixels, as this machine's memory is shared and its speed varies by two
    // from one minute to the next.
    const size_t windowBytes = size_t(size.width()) * size_t(size.height()) * 4;
    std::vector<char> from(windowBytes, 1), to(windowBytes, 2);
    for (int i = 0; i < repeats; ++i) {
        f.window.push_back(timed(repaintAll));
        f.copy.push_back(timed([&] { std::memcpy(to.data(), from.data(), windowBytes); }));
        // Read, so that the copy is not left out as unused.
        if (to[size_t(i) * 4096 % windowBytes] != 1)
            std::abort();
    }
    for (int i = 0; i < repeats; ++i) {
        f.meter.push_back(timed([&] { meter->repaint(); }));
        f.analogClock.push_back(timed(
            [&] { MainWindowProbe::form<ZELAnalogClock>(window, "AnalogClock")->repaint(); }));
        f.digitalClock.push_back(timed(
            [&] { MainWindowProbe::form<ZELDigitalClock>(window, "DigitalClock")->repaint(); }));
        // What a resize event does: the next paint rescales.
        QResizeEvent resize(size, size);
        QApplication::sendEvent(&window, &resize);
        f.rescale.push_back(timed([&] { window.repaint(); }));
        QCoreApplication::processEvents();
    }
    return f;
}

} // namespace

int main(int argc, char *argv[])
{
    Bench::InProcessEnvironment environment;
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.contains(QStringLiteral("--help"))) {
        std::printf("usage: bench_paint [--repeats N] [--each-widget]\n"
                    "  --repeats N     paints of each kind at each size (20)\n"
                    "  --each-widget   also the time of each widget's own paint event\n");
        return 0;
    }
    const int repeats = int(Bench::option(args, QStringLiteral("--repeats"), 20));
    const bool eachWidget = args.contains(QStringLiteral("--each-widget"));

    const QSize sizes[] = {{986, 650}, {1920, 1080}, {3840, 2160}};
    for (const QSize &size : sizes) {
        const Figures f = measure(size, repeats, eachWidget);
        if (f.window.empty()) {
            std::fprintf(stderr, "bench_paint: the window was never exposed\n");
            return 1;
        }
        const QString at = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        const QString note = QStringLiteral("%1 paints").arg(repeats);
        const bool is4k = size.width() == 3840;
        if (is4k) {
            Bench::report(QStringLiteral("paint full window ") + at, Bench::summarise(f.window),
                          QStringLiteral("ms"), 8.0, false, note);
        } else {
            Bench::reportInfo(QStringLiteral("paint full window ") + at, Bench::summarise(f.window),
                              QStringLiteral("ms"), note);
        }
        Bench::reportInfo(QStringLiteral("memcpy of the window's pixels ") + at,
                          Bench::summarise(f.copy), QStringLiteral("ms"),
                          QStringLiteral("beside each full paint"));
        for (const auto &widget : f.widgets)
            Bench::reportInfo(QStringLiteral("paint event of %1 %2").arg(widget.first, at),
                              Bench::summarise(widget.second), QStringLiteral("ms"), note);
        Bench::reportInfo(QStringLiteral("paint one meter ") + at, Bench::summarise(f.meter),
                          QStringLiteral("ms"), note);
        // A whole repaint of each clock, with what lies beneath and above it.
        Bench::reportInfo(QStringLiteral("paint analog clock ") + at,
                          Bench::summarise(f.analogClock), QStringLiteral("ms"), note);
        Bench::reportInfo(QStringLiteral("paint digital clock ") + at,
                          Bench::summarise(f.digitalClock), QStringLiteral("ms"), note);
        if (is4k) {
            Bench::report(QStringLiteral("rescale after resize ") + at, Bench::summarise(f.rescale),
                          QStringLiteral("ms"), 150.0, false, note);
        } else {
            Bench::reportInfo(QStringLiteral("rescale after resize ") + at,
                              Bench::summarise(f.rescale), QStringLiteral("ms"), note);
        }
    }
    return 0;
}
