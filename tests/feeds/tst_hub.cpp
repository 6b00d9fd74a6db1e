// SPDX-License-Identifier: GPL-3.0-or-later
#include "hub.h"
#include "levelreports.h"

#include <QElapsedTimer>
#include <QTest>
#include <QWebSocket>

#include <cmath>
#include <memory>
#include <vector>

// A stop waits for civetweb's threads and the broker's goodbye, which a slow
// client or broker can draw out: the GUI thread must not wait for it.
class tst_Hub : public QObject
{
    Q_OBJECT

    static Feeds::Config webOn(quint16 port)
    {
        Feeds::Config c;
        c.webEnabled = true;
        c.webPort = port;
        return c;
    }

    static void connectClients(quint16 port, std::vector<std::unique_ptr<QWebSocket>> *clients)
    {
        for (int i = 0; i < 3; ++i) {
            clients->push_back(std::make_unique<QWebSocket>());
            clients->back()->open(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(port)));
        }
        for (const auto &c : *clients)
            QTRY_COMPARE(c->state(), QAbstractSocket::ConnectedState);
    }

private slots:
    // What the feeds take from the console: held at the floor, a level that
    // is no number with it; above the scale kept as it came.
    void levelsHeldAtTheFloor()
    {
        Feeds::LevelReports reports;
        Feeds::Levels heard{};
        const int id = reports.listen([&](const Feeds::Levels &l) { heard = l; });
        reports.report({-60.0, std::nan(""), 10.0, 3.04});
        QCOMPARE(heard, (Feeds::Levels{-50.0, -50.0, 10.0, 3.04}));
        QCOMPARE(reports.newest(), heard);
        reports.unlisten(id);
    }

    // At a loss the console's last levels go; the floor takes their place.
    void floorAfterALoss()
    {
        Feeds::LevelReports reports;
        Feeds::Hub hub(&reports);
        Feeds::State online;
        online.online = true;
        hub.setState(online);
        reports.report({-10.0, -12.0, -20.0, -22.0});
        hub.setState(Feeds::State());
        QCOMPARE(reports.newest(), Feeds::floorLevels);
    }

    void reconfigureWithClientsDoesNotWait()
    {
        Feeds::Hub hub;
        QVERIFY(hub.configure(webOn(0), {}, QStringLiteral("p"), {}).isEmpty());
        const quint16 port = hub.webPort();
        QVERIFY(port != 0);
        std::vector<std::unique_ptr<QWebSocket>> clients;
        connectClients(port, &clients);

        // The same port again: the new web view has to wait until the old
        // one lets it go, but the call itself returns at once.
        QElapsedTimer timer;
        timer.start();
        const QStringList problems = hub.configure(webOn(port), {}, QStringLiteral("p"), {});
        const qint64 took = timer.elapsed();
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
        // Well below the poll interval, with room for a loaded machine.
        QVERIFY2(took < 500, qPrintable(QString::number(took)));
        // The old one may be gone already: its stop is quick now.
        QVERIFY(hub.retiringCount() <= 1);

        QTRY_COMPARE_WITH_TIMEOUT(hub.webPort(), port, 15000);
        QTRY_COMPARE_WITH_TIMEOUT(hub.retiringCount(), 0, 15000);
        std::vector<std::unique_ptr<QWebSocket>> again;
        connectClients(port, &again);
    }

    void stopWithClientsDoesNotWait()
    {
        auto hub = std::make_unique<Feeds::Hub>();
        QVERIFY(hub->configure(webOn(0), {}, QStringLiteral("p"), {}).isEmpty());
        std::vector<std::unique_ptr<QWebSocket>> clients;
        connectClients(hub->webPort(), &clients);
        QElapsedTimer timer;
        timer.start();
        hub->stop();
        QVERIFY2(timer.elapsed() < 500, qPrintable(QString::number(timer.elapsed())));
        QVERIFY(!hub->webRunning());
        // The destructor waits for the background stop: nothing is left
        // running behind the program's back.
        hub.reset();
        for (const auto &c : clients)
            QTRY_COMPARE(c->state(), QAbstractSocket::UnconnectedState);
    }
};

QTEST_GUILESS_MAIN(tst_Hub)
#include "tst_hub.moc"
