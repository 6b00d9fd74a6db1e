// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader is told of each state the window shows, read through
// Qt's accessibility interface, and which changes are news to it.
#include "probe.h"

#include "askedname.h"
#include "busroles.h"
#include "linkbanner.h"
#include "mictimer.h"
#include "modulestrip.h"
#include "mylabel.h"
#include "translator.h"

#include <QAccessible>
#include <QtTest>

using P = MainWindowProbe;

namespace {

qint64 fakeElapsed = 0;
qint64 readFakeElapsed()
{
    return fakeElapsed;
}

QAccessibleInterface *faceOf(QObject *object)
{
    return QAccessible::queryAccessibleInterface(object);
}

QString nameOf(QObject *object)
{
    QAccessibleInterface *face = faceOf(object);
    return face ? face->text(QAccessible::Name) : QStringLiteral("(none)");
}

// The name changes told to a screen reader, by object.
QList<QObject *> nameEvents;
void recordEvent(QWidget *label)
{
    nameEvents << label;
}

} // namespace

class tst_StateNames : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void module_data();
    void module();
    void offline_data();
    void offline();
    void microphone_data();
    void microphone();
    void microphoneNewsOnlyWhenItsStateChanges();

private:
    void micShown(qint64 ms);

    std::unique_ptr<MainWindow> w;
    void (*nameEventsBefore)(QWidget *) = AskedName::tellNameChanged;
};

void tst_StateNames::initTestCase()
{
    // The program's translator: English with its plural forms.
    installTranslators(*QCoreApplication::instance());
}

void tst_StateNames::init()
{
    OrvaneFake::reset();
    w = std::make_unique<MainWindow>();
    QVERIFY(linkComesUp(*w));
    P::stopTimers(*w);
    nameEvents.clear();
}

void tst_StateNames::cleanup()
{
    AskedName::tellNameChanged = nameEventsBefore;
    w.reset();
}

void tst_StateNames::module_data()
{
    QTest::addColumn<int>("on");
    QTest::addColumn<int>("alt");
    QTest::addColumn<int>("voicetrack");
    QTest::addColumn<bool>("microphone");
    QTest::addColumn<QString>("name");

    QTest::newRow("on") << 1 << 0 << 0 << false << "Module 2, on, LINE";
    QTest::newRow("second state") << 1 << 1 << 0 << false << "Module 2, on, second state, LINE";
    QTest::newRow("voice track") << 1 << 0 << 1 << false << "Module 2, on, voice track, LINE";
    QTest::newRow("both") << 1 << 1 << 1 << false
                          << "Module 2, on, second state, voice track, LINE";
    // Off, the button shows its off colour steadily: neither counts.
    QTest::newRow("off") << 0 << 1 << 1 << false << "Module 2, off, LINE";
    QTest::newRow("its source") << 1 << 0 << 0 << true << "Module 2, on, MIC";
}

void tst_StateNames::module()
{
    QFETCH(int, on);
    QFETCH(int, alt);
    QFETCH(int, voicetrack);
    QFETCH(bool, microphone);
    QFETCH(QString, name);

    if (microphone) {
        const int32_t sources[6] = {0, 1, 0, 0, 0, 0};
        QVERIFY(consoleSends(ORVANE_MSG_SOURCE_TYPES, sources));
        QTRY_COMPARE(w->moduleStrip().captions()[1], QStringLiteral("MIC"));
    }
    int32_t flags[8] = {};
    flags[1] = on;
    QVERIFY(consoleSends(ORVANE_MSG_MODULE_ON, flags));
    flags[1] = alt;
    QVERIFY(consoleSends(ORVANE_MSG_MODULE_ALT, flags));
    flags[1] = voicetrack;
    QVERIFY(consoleSends(ORVANE_MSG_VOICETRACK, flags));
    // The voice-track flags change no colour of their own: the next tick or
    // module message shows them, and names them.
    w->moduleStrip().flash();
    QCOMPARE(nameOf(w->moduleStrip().button(1)), name);
    QCOMPARE(busRole(faceOf(w->moduleStrip().button(1))->role()), QStringLiteral("push button"));

    // The flash's phase is no news: another tick leaves the name as it is,
    // and a name is only set when it changes.
    w->moduleStrip().flash();
    QCOMPARE(nameOf(w->moduleStrip().button(1)), name);
}

void tst_StateNames::offline_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("role");

    // Neither the module's second state nor its voice track while it is
    // drawn off.
    QTest::newRow("module as drawn") << "module 1"
                                     << "Module 1, off, LINE"
                                     << "push button";
    QTest::newRow("lamp as drawn") << "on air 1"
                                   << "On air 1, off"
                                   << "label";
    QTest::newRow("telephone kept") << "telephone"
                                    << "Telephone, lit"
                                    << "label";
    QTest::newRow("banner's reason") << "banner"
                                     << "No console: %1"
                                     << "label";
}

// Under NO CONSOLE the names say what is drawn, also after the console's
// messages, and the banner says why.
void tst_StateNames::offline()
{
    QFETCH(QString, object);
    QFETCH(QString, name);
    QFETCH(QString, role);

    P::setRemoteHost(*w, QStringLiteral("127.0.0.1"));
    w->link().expire();
    const int32_t on[8] = {1, 1, 1, 1, 1, 1, 0, 0};
    QVERIFY(consoleSends(ORVANE_MSG_MODULE_ON, on));
    QVERIFY(consoleSends(ORVANE_MSG_MODULE_ALT, on));
    QVERIFY(consoleSends(ORVANE_MSG_VOICETRACK, on));
    const int32_t onAir[2] = {1, 1};
    QVERIFY(consoleSends(ORVANE_MSG_ON_AIR, onAir));
    const int32_t ringing = 1;
    QVERIFY(consoleSends(ORVANE_MSG_TEL_RING, ringing));

    const QMap<QString, QObject *> objects{
        {"module 1", w->moduleStrip().button(0)},
        {"on air 1", w->findChild<QObject *>("label_onair1")},
        {"telephone", w->findChild<QObject *>("label_telring")},
        {"banner", w->findChild<LinkBanner *>("linkBanner")},
    };
    if (object == QLatin1String("banner")) {
        const QString reason = w->findChild<LinkBanner *>("linkBanner")->detail();
        QVERIFY2(reason.startsWith(QLatin1String("No levels from the console at 127.0.0.1")),
                 qPrintable(reason));
        name = name.arg(reason);
    }
    QCOMPARE(nameOf(objects.value(object)), name);
    QCOMPARE(busRole(faceOf(objects.value(object))->role()), role);
}

void tst_StateNames::micShown(qint64 ms)
{
    fakeElapsed = ms;
    w->micTimer().tick();
}

void tst_StateNames::microphone_data()
{
    QTest::addColumn<int>("micOn");
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("name");

    QTest::newRow("off") << 0 << qint64(5000) << "Microphone off";
    QTest::newRow("just on") << 1 << qint64(400) << "Microphone on, 0 seconds";
    QTest::newRow("one second") << 1 << qint64(1000) << "Microphone on, 1 second";
    QTest::newRow("12 min 3 s") << 1 << qint64(723000) << "Microphone on, 12 minutes 3 seconds";
    QTest::newRow("whole minute") << 1 << qint64(60000) << "Microphone on, 1 minute";
    QTest::newRow("amber") << 1 << qint64(13 * 60000 + 1000)
                           << "Microphone on, 13 minutes 1 second, too long";
    QTest::newRow("flashing, shown")
        << 1 << qint64(15 * 60000) << "Microphone on, 15 minutes, far too long";
    QTest::newRow("flashing, hidden phase")
        << 1 << qint64(15 * 60000 + 250) << "Microphone on, 15 minutes, far too long";
    QTest::newRow("hours") << 1 << qint64(2 * 3600000 + 5000)
                           << "Microphone on, 2 hours 5 seconds, far too long";
}

void tst_StateNames::microphone()
{
    QFETCH(int, micOn);
    QFETCH(qint64, ms);
    QFETCH(QString, name);

    DisplaySettings d = P::displaySettings(*w);
    d.micWarningSeconds = 780;
    d.micFlashSeconds = 900;
    P::applyDisplaySettings(*w, d);
    w->micTimer().setElapsedSource(readFakeElapsed);
    QVERIFY(consoleSends(ORVANE_MSG_MIC_ON, micOn));
    micShown(ms);
    QAccessibleInterface *face = faceOf(w->findChild<QLabel *>(QStringLiteral("label_mictime")));
    QVERIFY(face);
    QCOMPARE(face->text(QAccessible::Name), name);
    QCOMPARE(face->role(), QAccessible::StaticText);
    QCOMPARE(busRole(face->role()), QStringLiteral("label"));
}

// The time is read out when asked; only the microphone's state is news: on,
// too long, far too long, off. A screen reader told of every second would
// talk over everything else.
void tst_StateNames::microphoneNewsOnlyWhenItsStateChanges()
{
    DisplaySettings d = P::displaySettings(*w);
    d.micWarningSeconds = 60;
    d.micFlashSeconds = 120;
    P::applyDisplaySettings(*w, d);
    w->micTimer().setElapsedSource(readFakeElapsed);
    QLabel *label = w->findChild<QLabel *>(QStringLiteral("label_mictime"));
    QVERIFY(faceOf(label));
    AskedName::tellNameChanged = recordEvent;

    fakeElapsed = 0;
    const int32_t on = 1;
    QVERIFY(consoleSends(ORVANE_MSG_MIC_ON, on));
    micShown(0);
    QCOMPARE(nameEvents.count(label), 1);
    micShown(0);
    QCOMPARE(nameEvents.count(label), 1);
    // Each second of the display, and each edge of the flash.
    const struct
    {
        qint64 ms;
        int events;
    } steps[] = {{1000, 1},   {2000, 1},   {59000, 1},  {60000, 2},  {61000, 2},
                 {119000, 2}, {120000, 3}, {120250, 3}, {120500, 3}, {121000, 3}};
    for (const auto &step : steps) {
        micShown(step.ms);
        QCOMPARE(nameEvents.count(label), step.events);
    }
    const int32_t off = 0;
    QVERIFY(consoleSends(ORVANE_MSG_MIC_ON, off));
    micShown(122000);
    QCOMPARE(nameEvents.count(label), 4);
    QCOMPARE(nameOf(label), QStringLiteral("Microphone off"));
}

QTEST_MAIN(tst_StateNames)
#include "tst_statenames.moc"
