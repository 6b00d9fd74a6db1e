// SPDX-License-Identifier: GPL-3.0-or-later
#include "clockcheck.h"
#include "kernelanswer.h"

#include <QSignalSpy>
#include <QtTest>

// Tests ClockCheck, which turns the kernel's answer about its clock into a verdict and a warning
// text. The object asks a function handed to its constructor, so two of the tests feed it invented
// answers, and only theKernelAnswers() reads the real clock. kernelAnswer() judges one answer per
// data row, while saysOnlyChanges() leads one object through a series of answers and counts its
// signals. Both types are registered with Qt's meta-type system because they serve as columns of
// the data table.
Q_DECLARE_METATYPE(KernelClock)
Q_DECLARE_METATYPE(ClockVerdict)

using TestSupport::kernelClockAnswer;

class tst_ClockCheck : public QObject
{
    Q_OBJECT

private slots:
    void kernelAnswer_data();
    void kernelAnswer();
    void saysOnlyChanges();
    void theKernelAnswers();
};

void tst_ClockCheck::kernelAnswer_data()
{
    QTest::addColumn<KernelClock>("kernel");
    QTest::addColumn<int>("limitMs");
    QTest::addColumn<ClockVerdict>("verdict");
    QTest::addColumn<QString>("warning");

    // A default-constructed answer stands for a failed call. It has to give Unknown without a
    // warning.
    const KernelClock failed;
    QTest::newRow("synchronised") << kernelClockAnswer(false, true, 20000) << 100
                                  << ClockVerdict::Good << QString();
    QTest::newRow("unsynchronised, no bound")
        << kernelClockAnswer(true, false, 16000000) << 100 << ClockVerdict::Unsynchronised
        << "Clock not synchronised";
    // Some daemons leave the flag set on a synchronised machine: the bound wins.
    QTest::newRow("flag set, small bound")
        << kernelClockAnswer(true, true, 30000) << 100 << ClockVerdict::Good << QString();
    // The error is in microseconds and the text rounds it up to a tenth of a second: 1230000 is
    // 1.23 s and is shown as 1.3 s.
    QTest::newRow("large error") << kernelClockAnswer(false, true, 1230000) << 100
                                 << ClockVerdict::ErrorTooLarge << "Clock may be off by 1.3 s";
    QTest::newRow("error at the limit")
        << kernelClockAnswer(false, true, 100000) << 100 << ClockVerdict::Good << QString();
    // The limit itself still counts as good: 100 ms is 100000 microseconds, and one more is too
    // large. Rounded up, 0.100001 s already reads as 0.2 s.
    QTest::newRow("error just above the limit")
        << kernelClockAnswer(false, true, 100001) << 100 << ClockVerdict::ErrorTooLarge
        << "Clock may be off by 0.2 s";
    QTest::newRow("limit of a setting")
        << kernelClockAnswer(false, true, 400000) << 500 << ClockVerdict::Good << QString();
    QTest::newRow("no flag, no bound")
        << kernelClockAnswer(false, false, 16000000) << 100 << ClockVerdict::Good << QString();
    QTest::newRow("call failing") << failed << 100 << ClockVerdict::Unknown << QString();
    // A limit of 0 switches the check off: the same answer gives Unsynchronised under a limit of
    // 100.
    QTest::newRow("check off") << kernelClockAnswer(true, false, 16000000) << 0
                               << ClockVerdict::Good << QString();
}

void tst_ClockCheck::kernelAnswer()
{
    QFETCH(KernelClock, kernel);
    QFETCH(int, limitMs);
    QFETCH(ClockVerdict, verdict);
    QFETCH(QString, warning);

    ClockCheck check(nullptr, [kernel] { return kernel; });
    check.setLimitMs(limitMs);
    check.check();
    QCOMPARE(check.verdict(), verdict);
    QCOMPARE(check.warningText(), warning);
    // The clock counts as wrong exactly when there is a warning to show, so Unknown is not wrong.
    QCOMPARE(check.isWrong(), !warning.isEmpty());
}

void tst_ClockCheck::saysOnlyChanges()
{
    KernelClock kernel = kernelClockAnswer(false, true, 20000);
    int asked = 0;
    // Captured by reference, so that each later change to kernel is what the next check() sees.
    ClockCheck check(nullptr, [&] {
        ++asked;
        return kernel;
    });
    QSignalSpy changed(&check, &ClockCheck::verdictChanged);
    // start() has to ask at once, before any event loop runs. A good first answer is no change, so
    // neither it nor the check after it may signal.
    check.start();
    QCOMPARE(asked, 1);
    check.check();
    QCOMPARE(changed.count(), 0);

    kernel = kernelClockAnswer(true, false, 16000000);
    check.check();
    QCOMPARE(changed.count(), 1);
    QVERIFY(check.isWrong());

    // A free-running clock's bound grows with every check; the warning moves
    // only when the tenth of a second it shows does.
    kernel = kernelClockAnswer(false, true, 1210000);
    check.check();
    QCOMPARE(changed.count(), 2);
    // 1.21 s and 1.215 s are both shown as 1.3 s, so no signal follows; 1.301 s becomes 1.4 s and
    // gives the third one.
    kernel.maxErrorUs = 1215000;
    check.check();
    QCOMPARE(changed.count(), 2);
    kernel.maxErrorUs = 1301000;
    check.check();
    QCOMPARE(changed.count(), 3);
    QCOMPARE(check.warningText(), QStringLiteral("Clock may be off by 1.4 s"));

    kernel = kernelClockAnswer(false, true, 20000);
    check.check();
    QCOMPARE(changed.count(), 4);
    QVERIFY(!check.isWrong());
    QVERIFY(check.warningText().isEmpty());
}

// Reading the kernel's time keeping changes nothing and needs no privilege.
void tst_ClockCheck::theKernelAnswers()
{
    const KernelClock kernel = readKernelClock();
    QVERIFY(kernel.answered);
    QVERIFY(kernel.maxErrorUs >= 0);
    // The rows above use 16000000 for an answer without a bound, so an answer that claims one must
    // lie below it.
    if (kernel.hasErrorBound)
        QVERIFY(kernel.maxErrorUs < 16000000);
}

QTEST_GUILESS_MAIN(tst_ClockCheck)
#include "tst_clockcheck.moc"
