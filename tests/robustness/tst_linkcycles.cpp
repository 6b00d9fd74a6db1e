// SPDX-License-Identifier: GPL-3.0-or-later
#include "console.h"

#include "orvane.h"

#include <QDir>
#include <QtTest>

#include <atomic>

namespace {

int entries(const char *folder)
{
    return int(
        QDir(QLatin1String(folder)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size());
}

void countCallback(Callback_st *, void *context)
{
    static_cast<std::atomic<int> *>(context)->fetch_add(1);
}

} // namespace

// Closing and re-opening the link, as every change of the link settings does,
// while the console keeps reporting: nothing may pile up.
class tst_LinkCycles : public QObject
{
    Q_OBJECT

private slots:
    void reopenLeavesNothingBehind();
};

void tst_LinkCycles::reopenLeavesNothingBehind()
{
    const auto ports = freePorts();
    // Fast reports, so that many closes meet a datagram in flight.
    SimulatedConsole console("127.0.0.1", ports.second, ports.first, 1000);
    std::string error;
    QVERIFY2(console.start(&error), error.c_str());

    const int fdsBefore = entries("/proc/self/fd");
    const int threadsBefore = entries("/proc/self/task");
    std::atomic<int> callbacks{0};
    int cyclesWithCallbacks = 0;
    for (int i = 0; i < 1000; ++i) {
        orvane_link *link = orvane_open("127.0.0.1", ports.first, ports.second);
        QVERIFY2(link, qPrintable(QStringLiteral("open %1").arg(i)));
        orvane_register_callback(link, countCallback, &callbacks);
        orvane_request(link, ORVANE_MSG_ON_AIR);
        const int before = callbacks.load();
        // Every tenth link lives long enough to receive.
        if (i % 10 == 0)
            QTest::qWait(3);
        orvane_close(link);
        const int after = callbacks.load();
        cyclesWithCallbacks += after > before;
        // Closed means closed: no callback once orvane_close has returned.
        if (i % 100 == 0) {
            QTest::qWait(5);
            QCOMPARE(callbacks.load(), after);
        }
    }
    qInfo("%d of 1000 links received, %d callbacks", cyclesWithCallbacks, callbacks.load());
    QVERIFY(cyclesWithCallbacks > 0);
    QCOMPARE(entries("/proc/self/fd"), fdsBefore);
    // A joined thread may still be listed for a moment: the join returns as
    // the thread lets its memory go, before the kernel takes it off the list.
    QTRY_COMPARE(entries("/proc/self/task"), threadsBefore);
}

QTEST_MAIN(tst_LinkCycles)
#include "tst_linkcycles.moc"
