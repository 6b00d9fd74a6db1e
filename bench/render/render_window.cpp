// SPDX-License-Identifier: GPL-3.0-or-later
// Renders the window offscreen in a fixed state, the wall clock held at one
// moment, and writes one PNG per state into the folder given: online-986x650,
// online-1920x1080 and offline-986x650. Nothing in these states moves with
// time (no microphone timer, no blinking, no voice track), so two builds that
// draw the same show the same pixels.
#include "mainwindow.h"
#include "orvanefake.h"
#include "zelclocksource.h"

#if __has_include("clockcheck.h")
#include "clockcheck.h"
#define HAVE_CLOCK_CHECK 1
#endif

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

QDateTime fixedMoment()
{
    return QDateTime(QDate(2026, 12, 18), QTime(14, 29, 50, 0));
}

template <typename T> void send(uint32_t code, const T &payload)
{
    const auto *p = reinterpret_cast<const uint8_t *>(&payload);
    OrvaneFake::deliver(code, std::vector<uint8_t>(p, p + sizeof payload));
}

void settle(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

void reportTheTimeGood(MainWindow &window)
{
#ifdef HAVE_CLOCK_CHECK
    if (auto *check = window.findChild<ClockCheck *>()) {
        check->setQuery([] {
            KernelClock good;
            good.answered = true;
            good.hasErrorBound = true;
            good.maxErrorUs = 1000;
            return good;
        });
        check->check();
    }
#else
    Q_UNUSED(window);
#endif
}

bool shoot(MainWindow &window, QSize size, bool online, const QString &file)
{
    window.resize(size);
    if (online) {
        const int32_t colours[24] = {1, 2, 3, 1, 2, 3, 2, 1, 3, 2, 1, 3,
                                     2, 1, 3, 1, 2, 3, 3, 3, 3, 3, 3, 3};
        send(73, colours);
        const int32_t on[8] = {1, 0, 1, 1, 0, 1, 0, 0};
        send(96, on);
        const int32_t sources[6] = {1, 1, 0, 1, 0, 1};
        send(100, sources);
        const int32_t onAir[2] = {1, 0};
        send(104, onAir);
        const int32_t one = 1;
        send(112, one);
        // The levels last: the watchdog counts from this report.
        const float levels[6] = {-12.0f, -9.5f, 0, 0, -20.0f, -3.0f};
        send(128, levels);
    }
    settle(400);
    const QImage image = window.grab().toImage();
    return image.save(file);
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: render_window FOLDER\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    ZEL::currentDateTime = fixedMoment;

    bool ok = true;
    {
        MainWindow window;
        reportTheTimeGood(window);
        window.show();
        ok &= shoot(window, QSize(986, 650), true,
                    out.filePath(QStringLiteral("online-986x650.png")));
        ok &= shoot(window, QSize(1920, 1080), true,
                    out.filePath(QStringLiteral("online-1920x1080.png")));
    }
    {
        MainWindow window;
        reportTheTimeGood(window);
        window.show();
        ok &= shoot(window, QSize(986, 650), false,
                    out.filePath(QStringLiteral("offline-986x650.png")));
    }
    return ok ? 0 : 1;
}
