// SPDX-License-Identifier: GPL-3.0-or-later
#include "consolelink.h"

#include "orvanefake.h"

#include <QSignalSpy>
#include <QtTest>

#include <cerrno>
#include <chrono>
#include <thread>

namespace {

// Tests ConsoleLink against OrvaneFake, which stands in for the console library, records the calls
// made to it and can make opening fail. init() resets it before each test and data row. Where time
// only matters as a number, the link reads fakeNow through fakeClock() and the test moves it by
// hand; where the watchdog really has to run out, realClock() is used. The tests play the
// library's part by calling reported() themselves, then check signals, getters and recorded calls.
int64_t fakeNow = 0;
int64_t fakeClock()
{
    return fakeNow;
}

// The steady clock does not jump when the system time is set, so intervals measured with it hold.
int64_t realClock()
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

const int64_t ms = 1000000;

// Does nothing when called; openRequestsTheState() compares its address with the callback that was
// registered.
void ignore(Callback_st *, void *) {}

} // namespace

class tst_ConsoleLink : public QObject
{
    Q_OBJECT

private slots:
    void init() { OrvaneFake::reset(); }
    void failedOpen_data();
    void failedOpen();
    void backOff();
    void openRequestsTheState();
    void firstReportGoesOnline();
    void lostOneIntervalAfterTheLastReport();
    void framesKeepTheWatchdogAhead();
};

void tst_ConsoleLink::failedOpen_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("reason");
    QTest::newRow("port in use") << EADDRINUSE
                                 << "Receive port 7001 is in use, perhaps by another Talvix Meters";
    QTest::newRow("port reserved") << EACCES << "Receive port 7001 is reserved for the system";
    QTest::newRow("host unknown") << ENOENT << "Host \"desk.example\" not found";
    QTest::newRow("no name service") << EAGAIN << "Host \"desk.example\" could not be looked up";
    // Here the reason ends in the system's own text for the error, so the expected string is built
    // with strerror() at run time.
    QTest::newRow("anything else")
        << EMFILE
        << QString("The link cannot be opened: ") + QString::fromLocal8Bit(strerror(EMFILE));
}

void tst_ConsoleLink::failedOpen()
{
    QFETCH(int, error);
    QFETCH(QString, reason);
    OrvaneFake::setOpenFails(true, error);
    ConsoleLink link(ignore, nullptr, fakeClock);
    link.setAddress("desk.example", 7001, 7002);
    QSignalSpy failed(&link, &ConsoleLink::openFailed);
    link.open();
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).toString(), reason);
    QCOMPARE(link.openFailure(), reason);
    // A failed open must leave neither a handle nor a running watchdog behind.
    QVERIFY(!link.handle());
    QVERIFY(!link.isWatching());
    const auto opens = OrvaneFake::callsOf(OrvaneFake::Function::Open);
    QCOMPARE(int(opens.size()), 1);
    QCOMPARE(opens[0].host, std::string("desk.example"));
    QCOMPARE(opens[0].recvPort, uint16_t(7001));
    QCOMPARE(opens[0].sendPort, uint16_t(7002));
}

// Each failure doubles the wait up to 30 s; an open that works, and new
// settings, start from the first delay again.
void tst_ConsoleLink::backOff()
{
    OrvaneFake::setOpenFails(true);
    ConsoleLink link(ignore, nullptr, fakeClock);
    // -1 means that no retry is due.
    QCOMPARE(link.retryDelay(), -1);
    QList<int> delays;
    for (int i = 0; i < 7; ++i) {
        link.open();
        delays << link.retryDelay();
    }
    // After 16000 doubling would give 32000, which the limit cuts to 30000.
    QCOMPARE(delays, (QList<int>{2000, 4000, 8000, 16000, 30000, 30000, 30000}));
    // Opening still fails here. The delay is 2000 and not 30000 because reopen() forgets the
    // earlier failures before it tries.
    link.reopen();
    QCOMPARE(link.retryDelay(), 2000);

    // A second failure in a row lengthens the delay, so that the successful open below has
    // something to clear.
    link.open();
    OrvaneFake::setOpenFails(false);
    link.open();
    QVERIFY(link.handle());
    QCOMPARE(link.retryDelay(), -1);
    QVERIFY(link.openFailure().isEmpty());
    OrvaneFake::setOpenFails(true);
    link.reopen();
    QCOMPARE(link.retryDelay(), 2000);
}

void tst_ConsoleLink::openRequestsTheState()
{
    int context = 0;
    ConsoleLink link(ignore, &context, fakeClock);
    QList<size_t> requestsAtStart;
    // Notes how many requests the fake has recorded at the moment of the signal. A single 0 means
    // it came once, ahead of the first request.
    connect(&link, &ConsoleLink::stateRequested, this,
            [&] { requestsAtStart << OrvaneFake::requestCodes().size(); });
    QSignalSpy opened(&link, &ConsoleLink::opened);
    link.open();
    QCOMPARE(opened.count(), 1);
    QVERIFY(link.handle());
    QVERIFY(link.isWatching());
    QVERIFY(!link.isOnline());
    QVERIFY(!link.wasHeard());
    QCOMPARE(link.quietNs(), ConsoleLink::quietUnknown);
    const auto registered = OrvaneFake::callsOf(OrvaneFake::Function::RegisterCallback);
    QCOMPARE(int(registered.size()), 1);
    QVERIFY(registered[0].callback == &ignore);
    QCOMPARE(registered[0].context, static_cast<void *>(&context));
    // The microphone's count starts before any answer can come.
    QCOMPARE(requestsAtStart, QList<size_t>{0});
    // The vectors are compared element by element, so the order of the twelve requests counts as
    // well as their codes.
    QCOMPARE(OrvaneFake::requestCodes(),
             (std::vector<uint32_t>{100, 96, 98, 73, 75, 111, 104, 101, 105, 102, 107, 112}));
}

// Reports come on the library's thread; the GUI thread hears of the first
// only, however many follow before it gets to it.
void tst_ConsoleLink::firstReportGoesOnline()
{
    ConsoleLink link(ignore, nullptr, realClock);
    link.open();
    // Forgets the requests made by open(), so that the emptiness check below sees only what the
    // first report causes.
    OrvaneFake::clearCalls();
    QSignalSpy whileDown(&link, &ConsoleLink::reportedWhileDown);
    QSignalSpy online(&link, &ConsoleLink::online);
    std::thread library([&] {
        for (int i = 0; i < 5; ++i)
            link.reported(realClock());
    });
    // After the join all five reports have been made, but this thread has not run its event loop.
    // reportedWhileDown must already have been counted once, while online arrives through the
    // event loop and is therefore waited for.
    library.join();
    QCOMPARE(whileDown.count(), 1);
    QTRY_COMPARE(online.count(), 1);
    QVERIFY(link.isOnline());
    // The link opened just now: its state was asked for then, not again.
    QVERIFY(OrvaneFake::requestCodes().empty());
    // A report on a link that is already online must raise neither signal again.
    link.reported(realClock());
    QCoreApplication::processEvents();
    QCOMPARE(whileDown.count(), 1);
    QCOMPARE(online.count(), 1);
}

void tst_ConsoleLink::lostOneIntervalAfterTheLastReport()
{
    ConsoleLink link(ignore, nullptr, realClock);
    link.open();
    QSignalSpy lost(&link, &ConsoleLink::lost);
    QSignalSpy online(&link, &ConsoleLink::online);
    link.reported(realClock());
    QTRY_COMPARE(online.count(), 1);
    int64_t last = 0;
    // Six more reports at least 100 ms apart move the last one well away from the first, so the
    // test can tell from which of them the interval is counted.
    for (int i = 0; i < 6; ++i) {
        QTest::qWait(100);
        last = realClock();
        link.reported(last);
    }
    QTRY_COMPARE_WITH_TIMEOUT(lost.count(), 1, 5000);
    // The loss may come late on a busy machine but never early. On failure the message gives the
    // elapsed time in milliseconds.
    QVERIFY2(realClock() - last >= ConsoleLink::keepAliveNs,
             qPrintable(QString::number((realClock() - last) / 1e6)));
    QVERIFY(!link.isOnline());
    QVERIFY(!link.isWatching());
    QCOMPARE(lost.at(0).at(0).toTime(), link.lostAt());

    // The next report brings it back and asks for the state again.
    OrvaneFake::clearCalls();
    link.reported(realClock());
    QTRY_COMPARE(online.count(), 2);
    // As many requests as a fresh open makes.
    QCOMPARE(OrvaneFake::requestCodes().size(), size_t(12));
    // Asked for after the time between the last report and the first back.
    QVERIFY(link.quietNs() >= ConsoleLink::keepAliveNs);
    QVERIFY(link.quietNs() < 10 * ConsoleLink::keepAliveNs);

    // Heard at this address; another address has not been heard yet.
    QVERIFY(link.wasHeard());
    link.setAddress(link.host(), link.receivePort(), link.sendPort());
    QVERIFY(link.wasHeard());
    link.setAddress(link.host(), link.receivePort() + 1, link.sendPort());
    QVERIFY(!link.wasHeard());
}

// While reports come, the frames move the expiry on every half interval.
void tst_ConsoleLink::framesKeepTheWatchdogAhead()
{
    fakeNow = 1000 * ms;
    ConsoleLink link(ignore, nullptr, fakeClock);
    link.open();
    link.reported(fakeNow);
    // Going online is handled in the event loop, so it has to be waited for even though the link's
    // clock stands still.
    QTRY_VERIFY(link.isOnline());
    QCOMPARE(link.watchdogSetFrom(), 1000 * ms);

    // At 1400 ms only 400 have passed since the watchdog was set, so it stays at 1000. At 1500 the
    // 500 passed are enough, and it is set from there. Half an interval therefore lies above 400
    // ms and is at most 500 ms.
    fakeNow += 400 * ms;
    link.reported(fakeNow);
    link.keepWatchdogAhead(fakeNow);
    QCOMPARE(link.watchdogSetFrom(), 1000 * ms);
    fakeNow += 100 * ms;
    link.reported(fakeNow);
    link.keepWatchdogAhead(fakeNow);
    QCOMPARE(link.watchdogSetFrom(), 1500 * ms);
    QVERIFY(link.isWatching());
    // New settings while the link is up: asked for with no quiet time.
    link.reopen();
    QCOMPARE(link.quietNs(), int64_t(0));
}

QTEST_MAIN(tst_ConsoleLink)
#include "tst_consolelink.moc"
