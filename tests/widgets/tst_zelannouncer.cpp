// SPDX-License-Identifier: GPL-3.0-or-later
// What the announcer tells a screen reader: a notification that becomes
// showing with the news as its name, at most one per gap. (Qt's offscreen
// platform sends no accessibility events; the end-to-end test reads them on
// the desktop's bus.)
#include <QAccessible>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

#include "zelaccessible.h"
#include "zelannouncer.h"

namespace {

// Feeds a pacing announcer short scripts of news and withdrawals, then compares what it told, in
// which order and how far apart, with what was expected. A handler on its signal reads the
// accessible interface at the moment of telling. One more test makes sure that showing the news
// leaves the window's picture unchanged. The gap is in milliseconds and kept short, as the tests
// wait it out in real time.
const int gap = 150;

} // namespace

class tst_ZELAnnouncer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void paced_data();
    void paced();
    void drawsNothing();
};

// Runs once before the other tests, so the interfaces are in place when they query the
// announcer's.
void tst_ZELAnnouncer::initTestCase()
{
    ZEL::installAccessibleInterfaces();
}

// Waiting news is held per topic. In "link:lost", "link:back", "link:lost" the last step brings
// the topic back to what was told, so "back" is dropped and nothing follows.
void tst_ZELAnnouncer::paced_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("told");

    // "topic:text" announces, "-topic" withdraws, "|" waits for the gap to end.
    QTest::newRow("one") << QStringList{"link:lost"} << QStringList{"lost"};
    QTest::newRow("two topics, one after the other")
        << QStringList{"link:lost", "mic:too long"} << QStringList{"lost", "too long"};
    QTest::newRow("lost and back within the gap")
        << QStringList{"link:lost", "link:back"} << QStringList{"lost", "back"};
    QTest::newRow("back and lost again within the gap: nothing new")
        << QStringList{"link:lost", "link:back", "link:lost"} << QStringList{"lost"};
    QTest::newRow("flapping: the last state told")
        << QStringList{"link:lost", "link:back", "link:lost", "link:back"}
        << QStringList{"lost", "back"};
    QTest::newRow("warning over before it was told")
        << QStringList{"link:lost", "mic:too long", "-mic"} << QStringList{"lost"};
    QTest::newRow("the same news again later")
        << QStringList{"mic:too long", "|", "mic:too long"} << QStringList{"too long", "too long"};
}

void tst_ZELAnnouncer::paced()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, told);

    QWidget window;
    // Owned by the window, which deletes it.
    auto *announcer = new ZELAnnouncer(&window);
    announcer->setGap(gap);
    window.show();
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(announcer);
    QCOMPARE(face->role(), QAccessible::Notification);
    QVERIFY(face->state().invisible);
    QStringList names;
    QVector<qint64> at;
    QElapsedTimer since;
    since.start();
    connect(announcer, &ZELAnnouncer::announced, this, [&](const QString &text) {
        // Showing, and named so, as it is told.
        QVERIFY(!face->state().invisible);
        QCOMPARE(face->text(QAccessible::Name), text);
        names << text;
        at << since.elapsed();
    });
    // Steps run without an event loop between them, so they fall within one gap unless a "|" waits
    // for the shown text to clear.
    for (const QString &step : steps) {
        if (step == QLatin1String("|"))
            QTRY_VERIFY(announcer->shownText().isEmpty());
        else if (step.startsWith(QLatin1Char('-')))
            announcer->withdraw(step.mid(1));
        else
            announcer->announce(step.section(QLatin1Char(':'), 0, 0),
                                step.section(QLatin1Char(':'), 1));
    }
    QTRY_COMPARE(names, told);
    QTRY_VERIFY(announcer->shownText().isEmpty());
    QVERIFY(face->state().invisible);
    // Compared again after the gap has run out, to catch an announcement too many that came after
    // the lists first matched.
    QCOMPARE(names, told);
    // One millisecond of slack: 149 passes, 148 fails.
    for (int i = 1; i < at.size(); ++i)
        QVERIFY2(at[i] - at[i - 1] >= gap - 1, qPrintable(QString::number(at[i] - at[i - 1])));
}

// Showing, the announcer covers no pixel of the window.
void tst_ZELAnnouncer::drawsNothing()
{
    QWidget window;
    window.resize(200, 100);
    window.setStyleSheet("QWidget { background: rgb(200, 0, 0); }");
    auto *announcer = new ZELAnnouncer(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QImage before = window.grab().toImage();
    // With nothing told before, the news must show within the call itself, as no event loop runs
    // before the checks.
    announcer->announce("link", "lost");
    QVERIFY(announcer->isVisible());
    QCOMPARE(announcer->size(), QSize(0, 0));
    QCOMPARE(window.grab().toImage(), before);
    QCOMPARE(QAccessible::queryAccessibleInterface(announcer)->text(QAccessible::Name),
             QStringLiteral("lost"));
}

QTEST_MAIN(tst_ZELAnnouncer)
#include "tst_zelannouncer.moc"
