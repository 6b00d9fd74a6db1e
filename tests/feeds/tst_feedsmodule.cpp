// SPDX-License-Identifier: GPL-3.0-or-later
// The feeds as the program gets them: from the module file, through the
// loader alone. This test links none of the feeds' code.
#include "levelreports.h"
#include "peers.h"
#include "service.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QTcpSocket>
#include <QTest>

namespace {

// Blocks on the socket without running an event loop, so the web view has to answer without this
// thread's help. An empty object stands for any failure, which lets callers poll it.
QJsonObject apiState(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(2000))
        return {};
    socket.write("GET /api/state HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) +
                 "\r\nConnection: close\r\n\r\n");
    QByteArray data;
    // Connection: close ends the loop once the reply is complete; otherwise three seconds of
    // silence do.
    while (socket.waitForReadyRead(3000))
        data += socket.readAll();
    // Without a blank line indexOf gives -1, so parsing starts at byte 3, fails and yields the
    // empty object.
    return QJsonDocument::fromJson(data.mid(data.indexOf("\r\n\r\n") + 4)).object();
}

} // namespace

class tst_FeedsModule : public QObject
{
    Q_OBJECT

private slots:
    void loadedFeedsServe()
    {
        // Declared before feeds, so it is destroyed after the service that was handed its address.
        Feeds::LevelReports levels;
        QString error;
        std::unique_ptr<Feeds::Service> feeds =
            Feeds::loadService(QStringLiteral(FEEDS_MODULE), &levels, &error);
        QVERIFY2(feeds, qPrintable(error));

        Feeds::Config config;
        config.webEnabled = true;
        config.webPort = freePort();
        const QStringList problems = feeds->configure(config, {}, QStringLiteral("p"), {});
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
        Feeds::State state;
        state.online = true;
        state.lamps[Feeds::OnAir1Lamp] = true;
        feeds->setState(state);
        // Polled, since the state may not show at once. The lamp came in the same setState and
        // needs no second wait.
        QTRY_VERIFY(apiState(config.webPort).value("online").toBool());
        QVERIFY(apiState(config.webPort).value("signals").toObject().value("onAir1").toBool());

        // Gone with the object the program deletes.
        feeds.reset();
        QTRY_VERIFY_WITH_TIMEOUT(apiState(config.webPort).isEmpty(), 10000);
    }

    void refused_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("said");
        QTest::newRow("no file") << QStringLiteral(FEEDS_MODULE ".missing") << QString();
        QTest::newRow("a library, not a plugin") << QStringLiteral(PLAIN_LIBRARY) << QString();
        const QString other = QLibraryInfo::location(QLibraryInfo::PluginsPath) +
                              QStringLiteral("/imageformats/libqico.so");
        // A real Qt plugin of another kind: here the error must also name its path. The other
        // rows' null text is contained in any message.
        QTest::newRow("another plugin") << other << other;
    }

    void refused()
    {
        QFETCH(QString, path);
        QFETCH(QString, said);
        Feeds::LevelReports levels;
        QString error;
        QVERIFY(!Feeds::loadService(path, &levels, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY2(error.contains(said), qPrintable(error));
    }
};

QTEST_GUILESS_MAIN(tst_FeedsModule)
#include "tst_feedsmodule.moc"
