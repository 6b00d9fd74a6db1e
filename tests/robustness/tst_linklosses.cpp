// SPDX-License-Identifier: GPL-3.0-or-later
#include "console.h"

#include <QElapsedTimer>
#include <QtTest>

// The window against the simulated console over loopback UDP, losing the
// link again and again: each time the level reports stop, the console
// changes while the window is offline, and the reports return.
class tst_LinkLosses : public QObject
{
    Q_OBJECT

private slots:
    void lossesAndRecoveries();
};

void tst_LinkLosses::lossesAndRecoveries()
{
    // A full run takes about a second per loss (the watchdog's interval).
    const int losses = qEnvironmentVariableIsSet("TALVIX_LINK_LOSSES")
                           ? qEnvironmentVariableIntValue("TALVIX_LINK_LOSSES")
                           : 100;
    QVERIFY(losses > 0);

    const auto ports = freePorts();
    storeLinkSettings(ports.first, ports.second);
    SimulatedConsole console("127.0.0.1", ports.second, ports.first);
    std::string error;
    QVERIFY2(console.start(&error), error.c_str());
    QVERIFY(console.command("levels -12 -14 -20 -22"));

    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    TRY_SHOWS_STATE(w, console.state(), 5000);

    QElapsedTimer clock;
    clock.start();
    for (int i = 1; i <= losses; ++i) {
        QVERIFY(console.command("levels stop"));
        QTRY_VERIFY2_WITH_TIMEOUT(!w.link().isOnline(), qPrintable(QString::number(i)), 3000);
        QVERIFY(!shownDifferences(w, console.state()).isEmpty());

        // Changed while the window is offline: the microphone module (which
        // moves the microphone signal), a lamp, a colour, a caption, the
        // silence detection and the levels.
        const std::string flag = std::to_string(i % 2);
        QVERIFY(console.command("module 1 on " + flag));
        QVERIFY(console.command("signal onair2 " + flag));
        QVERIFY(console.command("signal phone " + std::to_string((i / 2) % 2)));
        QVERIFY(console.command("module 4 colour " + std::to_string(i % 3) + " 1 0"));
        QVERIFY(console.command("source 4 " + flag));
        QVERIFY(console.command("silence " + std::to_string(-30 - i % 20) + " " +
                                std::to_string(i % 3) + " 1"));
        const int db = -40 + i % 30;
        QVERIFY(console.command("levels " + std::to_string(db) + " " + std::to_string(db - 1) +
                                " " + std::to_string(db - 2) + " " + std::to_string(db - 3)));

        QVERIFY(console.command("levels start"));
        TRY_SHOWS_STATE(w, console.state(), 5000);
    }
    qInfo("%d losses and recoveries in %lld ms", losses, clock.elapsed());
}

QTEST_MAIN(tst_LinkLosses)
#include "tst_linklosses.moc"
