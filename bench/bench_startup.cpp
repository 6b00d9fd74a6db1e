// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up: from the start of a new process to the end of the window's first
// painted frame, on the offscreen platform, and the resident memory once the
// window shows at 1920 x 1080. The parent starts itself again as the child,
// which builds the window as main() does, with the real console library.
#include "benchcommon.h"
#include "probe.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <malloc.h>

namespace {

int child(int argc, char *argv[])
{
    // As main() does: large images in mappings of their own.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    QApplication app(argc, argv);
    MainWindow window;
    window.resize(1920, 1080);

    bool painted = false;
    // The whole first frame is painted and flushed within the handling of
    // the window's first expose or update request that paints the window.
    bool windowPainted = false;
    AfterEvent paint(&window, {QEvent::Paint}, [&](QEvent::Type) { windowPainted = true; });
    window.show();
    AfterEvent frame(window.windowHandle(), {QEvent::Expose, QEvent::UpdateRequest},
                     [&](QEvent::Type) {
                         if (painted || !windowPainted)
                             return;
                         painted = true;
                         std::printf("PAINTED %.3f\n", Bench::nowMs());
                         std::fflush(stdout);
                         // Resident memory once the rescaled artwork and the
                         // meters are up.
                         QTimer::singleShot(1000, &app, [&] {
                             std::printf("RSS %.3f\n", Bench::statusMb(0, "VmRSS"));
                             std::fflush(stdout);
                             app.quit();
                         });
                     });
    return app.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc > 1 && qstrcmp(argv[1], "--child") == 0)
        return child(argc, argv);

    QCoreApplication app(argc, argv);
    const int runs = int(Bench::option(app.arguments(), QStringLiteral("--runs"), 10));

    QTemporaryDir dir;
    {
        // Free ports, so that the child's console link never meets another's.
        QSettings settings(dir.path() + QStringLiteral("/Zelmark/Talvix Meters.conf"),
                           QSettings::IniFormat);
        settings.setValue(QStringLiteral("udp_send"), Bench::freeUdpPort());
        settings.setValue(QStringLiteral("udp_recv"), Bench::freeUdpPort());
        settings.setValue(QStringLiteral("use_default_ports"), false);
        settings.setValue(QStringLiteral("remote_host"), QStringLiteral("127.0.0.1"));
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path());

    std::vector<double> startup, rss;
    for (int i = 0; i < runs; ++i) {
        QProcess process;
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::SeparateChannels);
        const double started = Bench::nowMs();
        process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child")});
        if (!process.waitForFinished(30000)) {
            process.kill();
            process.waitForFinished();
            continue;
        }
        for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
            if (line.startsWith("PAINTED "))
                startup.push_back(line.mid(8).toDouble() - started);
            else if (line.startsWith("RSS "))
                rss.push_back(line.mid(4).toDouble());
        }
    }
    const QString note = QStringLiteral("%1 of %2 starts").arg(startup.size()).arg(runs);
    Bench::report(QStringLiteral("start-up to first painted frame (offscreen, 1920x1080)"),
                  Bench::summarise(startup), QStringLiteral("ms"), 250.0, false, note);
    Bench::report(QStringLiteral("resident memory after start-up (offscreen, 1920x1080)"),
                  Bench::summarise(rss), QStringLiteral("MB"), 60.0, false, note);
    return int(startup.size()) == runs ? 0 : 1;
}
