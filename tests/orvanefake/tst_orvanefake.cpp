// SPDX-License-Identifier: GPL-3.0-or-later
#include "orvanefake.h"

#include <QtTest>

#include <atomic>
#include <thread>

using OrvaneFake::Function;

namespace {

// Tests the library double itself: its call log, its failing opens, and the rule that messages
// arrive only between registration and close. The callback receive() copies what it gets into a
// Received, passed as the context pointer, and the tests read it back. Its fields are atomic
// because some deliveries run on another thread. Clearing release before a delivery holds the
// callback inside, which the close test uses to have one running for as long as it needs.
struct Received
{
    std::atomic<int> count{0};
    std::atomic<uint32_t> code{0};
    std::atomic<int32_t> first{0};
    std::atomic<bool> inside{false};
    std::atomic<bool> release{true};
};

void receive(Callback_st *record, void *context)
{
    auto *r = static_cast<Received *>(context);
    r->inside = true;
    int32_t first;
    // Reads four bytes whatever the message carries, which relies on the zero padding when the
    // payload is empty. Copying makes no demand on the alignment of the payload.
    std::memcpy(&first, record->payload, sizeof first);
    r->first = first;
    r->code = record->code;
    while (!r->release)
        std::this_thread::yield();
    // Counted before inside is cleared, so whoever sees inside go back to false also sees the
    // finished count.
    ++r->count;
    r->inside = false;
}

} // namespace

// The application's unit tests trust this double; these are the guarantees
// they lean on.
class tst_OrvaneFake : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this before each test function, so counts and handles left by one test do not
    // reach the next.
    void init() { OrvaneFake::reset(); }
    void recordsCallsInOrder();
    void failedOpen();
    void deliversOnlyWhileOpen();
    void closeWaitsForRunningCallback();
};

void tst_OrvaneFake::recordsCallsInOrder()
{
    orvane_link *link = orvane_open("mixer.local", 2000, 3000);
    QVERIFY(link);
    orvane_logging(link, 1);
    Received r;
    orvane_register_callback(link, receive, &r);
    orvane_request(link, ORVANE_MSG_SOURCE_TYPES);
    orvane_remote_on(link, 3, 2);
    orvane_remote_non_stop(link, 2);
    orvane_close(link);

    const auto calls = OrvaneFake::calls();
    QCOMPARE(calls.size(), size_t(7));
    QCOMPARE(calls[0].function, Function::Open);
    QCOMPARE(calls[0].host, std::string("mixer.local"));
    QCOMPARE(calls[0].recvPort, uint16_t(2000));
    QCOMPARE(calls[0].sendPort, uint16_t(3000));
    QCOMPARE(calls[1].function, Function::Logging);
    QCOMPARE(calls[2].function, Function::RegisterCallback);
    QCOMPARE(calls[2].context, static_cast<void *>(&r));
    QCOMPARE(calls[3].function, Function::Request);
    QCOMPARE(calls[3].value, int64_t(100));
    QCOMPARE(calls[4].function, Function::RemoteOn);
    QCOMPARE(calls[4].value, int64_t(3));
    QCOMPARE(calls[4].action, 2);
    QCOMPARE(calls[5].function, Function::RemoteNonStop);
    QCOMPARE(calls[6].function, Function::Close);
    // Starts at 1 because the handle is an argument from the second call on; for the open it is
    // the result.
    for (size_t i = 1; i < calls.size(); ++i)
        QCOMPARE(calls[i].link, link);
}

void tst_OrvaneFake::failedOpen()
{
    OrvaneFake::setOpenFails(true);
    QVERIFY(!orvane_open("127.0.0.1", 1, 2));
    QCOMPARE(OrvaneFake::count(Function::Open), 1);
    // No open has succeeded since the reset, so there is no last handle to deliver to.
    QVERIFY(!OrvaneFake::deliver(ORVANE_MSG_LEVELS));
    OrvaneFake::setOpenFails(false);
    orvane_link *a = orvane_open("127.0.0.1", 1, 2);
    orvane_link *b = orvane_open("127.0.0.1", 1, 2);
    // Equal arguments still give two different handles, so a test can tell two links to the same
    // host apart.
    QVERIFY(a && b && a != b);
}

void tst_OrvaneFake::deliversOnlyWhileOpen()
{
    orvane_link *link = orvane_open("127.0.0.1", 1, 2);
    Received r;
    // The link is open here but has no callback yet, which is enough to refuse the message.
    QVERIFY(!OrvaneFake::deliver(ORVANE_MSG_MODULE_ON, OrvaneFake::Payload().i32(5)));
    orvane_register_callback(link, receive, &r);
    QVERIFY(OrvaneFake::deliverFromThread(ORVANE_MSG_MODULE_ON, OrvaneFake::Payload().i32(5)));
    QCOMPARE(r.count.load(), 1);
    QCOMPARE(r.code.load(), 96u);
    QCOMPARE(r.first.load(), 5);
    // A short payload reads as zeros, never past the buffer.
    QVERIFY(OrvaneFake::deliver(ORVANE_MSG_NON_STOP));
    // The delivery before left 5 here, so the 0 proves that the empty payload was really read.
    QCOMPARE(r.first.load(), 0);

    orvane_close(link);
    QVERIFY(!OrvaneFake::deliver(ORVANE_MSG_MODULE_ON, OrvaneFake::Payload().i32(5)));
    QVERIFY(!OrvaneFake::deliverTo(link, ORVANE_MSG_MODULE_ON));
    // Two messages arrived before the close; the two refused after it must not add to the count.
    QCOMPARE(r.count.load(), 2);
}

void tst_OrvaneFake::closeWaitsForRunningCallback()
{
    orvane_link *link = orvane_open("127.0.0.1", 1, 2);
    Received r;
    // Must be cleared before the delivery starts, or the callback could run through without
    // waiting.
    r.release = false;
    orvane_register_callback(link, receive, &r);
    std::thread library([] { OrvaneFake::deliver(ORVANE_MSG_LEVELS); });
    // Without this wait the close could win the race, finish at once and leave nothing to deliver
    // to.
    QTRY_VERIFY(r.inside.load());

    std::atomic<bool> closed{false};
    std::thread closer([&] {
        orvane_close(link);
        closed = true;
    });
    // Gives the closing thread time to reach the lock. It cannot get past it, as the callback
    // holds the delivery open until release is set.
    QTest::qWait(50);
    QVERIFY(!closed.load());
    // Has to come before the joins: the closer waits for the delivery, and the delivery waits for
    // this flag.
    r.release = true;
    closer.join();
    library.join();
    QVERIFY(closed.load());
    QVERIFY(!r.inside.load());
    QCOMPARE(r.count.load(), 1);
}

QTEST_GUILESS_MAIN(tst_OrvaneFake)
#include "tst_orvanefake.moc"
