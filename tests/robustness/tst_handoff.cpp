// SPDX-License-Identifier: GPL-3.0-or-later
#include "console.h"

#include "orvanefake.h"
#include "wire.h"

#include <QElapsedTimer>
#include <QtTest>

#include <atomic>
#include <thread>

namespace {

using orvane::wire::ConsoleMessages;

// The next console state in a run that touches every field.
void advance(ConsoleSim::ConsoleState &s, int i)
{
    const int m = i % ConsoleSim::ModuleCount;
    s.moduleOn[m] = (i / 8) % 2;
    s.moduleAlt[m] = (i / 16) % 2;
    s.moduleVoicetrack[m] = (i / 24) % 2;
    for (int k = 0; k < 3; ++k)
        s.moduleColor[m][k] = (i + k) % 4;
    s.sourceType[i % ConsoleSim::SourceCount] = (i / 6) % 2;
    s.silenceThreshold = int8_t(-(i % 100));
    s.silenceChannel = i % 4;
    s.silenceEnabled = (i / 3) % 2;
    s.signal[i % ConsoleSim::SignalCount] = (i / 7) % 3;
    const double db = -45.0 + (i % 50);
    s.levels = {db, db - 1, db - 2, db - 3};
}

} // namespace

// The library's thread writes the console state through Callback while the
// GUI thread reads it: meter ballistics, redraws and whole-window paints.
class tst_HandOff : public QObject
{
    Q_OBJECT

private slots:
    void writerThreadAndPainter();
};

void tst_HandOff::writerThreadAndPainter()
{
    QSettings("Zelmark", "Talvix Meters").clear();
    OrvaneFake::reset();
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    orvane_link *link = OrvaneFake::lastHandle();
    QVERIFY(link);

    ConsoleSim::ConsoleState expected;
    std::atomic<bool> done{false};
    std::atomic<bool> abort{false};
    int delivered = 0;
    std::thread writer([&] {
        for (int i = 0; i < 10000 && !abort.load(); ++i) {
            advance(expected, i);
            // Mostly level reports, as from a console.
            const uint32_t code = i % 4 ? uint32_t(ORVANE_MSG_LEVELS)
                                        : ConsoleMessages[(i / 4) % std::size(ConsoleMessages)];
            delivered += OrvaneFake::deliverTo(link, code, expected.payload(code));
            // Paced so that the GUI thread paints between messages rather than
            // only after a pile of them.
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        done = true;
    });

    QElapsedTimer clock;
    clock.start();
    int frames = 0;
    while (!done.load()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QMetaObject::invokeMethod(&w, "meterRelease");
        if (clock.elapsed() > 60000)
            abort = true;
        if (++frames % 2 == 0)
            w.grab();
    }
    writer.join();
    qInfo("%d messages while the GUI thread ran %d release ticks in %lld ms", delivered, frames,
          clock.elapsed());
    QVERIFY(!abort.load());
    QCOMPARE(delivered, 10000);

    // A sanitized GUI thread may have fallen so far behind that the watchdog
    // saw a lost link. Once it has caught up, the console's state once more,
    // as after a recovery, with voice-track and alarm off for a steady
    // display, and level reports going on as a console's do.
    QTRY_VERIFY_WITH_TIMEOUT(w.link().isOnline(), 60000);
    for (int m = 0; m < ConsoleSim::ModuleCount; ++m)
        expected.moduleVoicetrack[m] = 0;
    expected.signal[ConsoleSim::SilenceAlarm] = 0;
    std::atomic<bool> stop{false};
    std::thread console([&] {
        for (uint32_t code : ConsoleMessages)
            OrvaneFake::deliverTo(link, code, expected.payload(code));
        for (int i = 0; i < 2000 && !stop.load(); ++i) {
            OrvaneFake::deliverTo(link, ORVANE_MSG_LEVELS, expected.payload(ORVANE_MSG_LEVELS));
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
        }
    });
    TRY_SHOWS_STATE(w, expected, 60000);
    stop = true;
    console.join();
}

QTEST_MAIN(tst_HandOff)
#include "tst_handoff.moc"
