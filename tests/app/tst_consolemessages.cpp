// SPDX-License-Identifier: GPL-3.0-or-later
#include "probe.h"

#include "orvanefake.h"

#include <QtTest>

#include <climits>

using OrvaneFake::Payload;

namespace {

// QByteArray copies the range it is given, so the result stays valid after the payload is gone.
QByteArray bytes(const Payload &p)
{
    return QByteArray(reinterpret_cast<const char *>(p.bytes().data()), int(p.bytes().size()));
}

QByteArray int32s(std::initializer_list<int32_t> values)
{
    Payload p;
    for (int32_t v : values)
        p.i32(v);
    return bytes(p);
}

QVariantList intList(std::initializer_list<int> values)
{
    QVariantList l;
    for (int v : values)
        l << v;
    return l;
}

// Converts each char to an unsigned byte modulo 256, so -60 becomes 0xC4 again. The range comes
// from the iterators, so zero bytes do not end it.
std::vector<uint8_t> toVector(const QByteArray &a)
{
    return std::vector<uint8_t>(a.begin(), a.end());
}

// Records the window's five signals in the order they are emitted, on the
// thread that emits them, and what the levels held when the watchdog signal
// went out.
struct SignalLog
{
    QStringList names;
    // One entry per watchdog signal: levels[0], the left programme level, as it stood while the
    // signal was being emitted.
    QList<double> levelAtKeepAlive;

    // The connections hold this object's address and last as long as the window, so a log must not
    // be copied, and no message may be delivered once it is gone.
    explicit SignalLog(MainWindow &w)
    {
        // A direct connection runs the lambda inside the emit. With the window as context, an
        // automatic one would queue it to the GUI thread, and the names would stay empty until
        // events were processed. The list has no lock: tests read it only after the delivering
        // thread has returned.
        const auto add = [&](auto signal, const char *name) {
            QObject::connect(
                &w, signal, &w, [this, name] { names << QLatin1String(name); },
                Qt::DirectConnection);
        };
        add(&MainWindow::doRedrawModules, "doRedrawModules");
        add(&MainWindow::doRedrawSignals, "doRedrawSignals");
        add(&MainWindow::doHandleMicTimer, "doHandleMicTimer");
        add(&MainWindow::doConfigSilenceDetection, "doConfigSilenceDetection");
        QObject::connect(
            &w, &MainWindow::doKeepAliveTimer, &w,
            [this, &w] {
                names << QStringLiteral("doKeepAliveTimer");
                levelAtKeepAlive << w.consoleState().snapshot().levels[0];
            },
            Qt::DirectConnection);
    }
};

} // namespace

// Each test builds a window, delivers raw messages through the fake library and compares three
// things: the stored state, the signals with their order, and for source types the labels. A new
// message code needs a row in message_data(), or a test of its own if it acts on the GUI thread.
class tst_ConsoleMessages : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void initialState();
    void message_data();
    void message();
    void microphoneOff();
    void levelsStoredAfterWatchdogSignal();
    void laterMessageOverwrites();
    void levelReportsCoalesce();
    void sourceCaptionsSetOnGuiThread_data();
    void sourceCaptionsSetOnGuiThread();
};

// QtTest calls this before each test function and again before each data row, so every window
// starts from empty settings and a fresh fake.
void tst_ConsoleMessages::init()
{
    clearSettingsStore();
    OrvaneFake::reset();
}

void tst_ConsoleMessages::initialState()
{
    MainWindow w;
    const QVariantList eight = intList({0, 0, 0, 0, 0, 0, 0, 0});
    QVariantList colours;
    // The QVariant wrapper keeps each colour a nested list. Without it, << would append the three
    // numbers themselves and give 24 flat entries instead of 8 lists.
    for (int m = 0; m < 8; ++m)
        colours << QVariant(intList({0, 0, 0}));
    const QVariantMap expected{
        {"levelProgLeft", -50.0},
        {"levelProgRight", -50.0},
        {"levelCrmLeft", -50.0},
        {"levelCrmRight", -50.0},
        {"moduleOn", eight},
        {"moduleAlt", eight},
        {"moduleColor", colours},
        {"moduleVoicetrack", eight},
        {"silenceThreshold", 0},
        {"silenceChannel", 0},
        {"silenceEnabled", 0},
        {"onAir1", 0},
        {"onAir2", 0},
        {"nonStop", 0},
        {"micOn", 0},
        {"silenceAlarm", 0},
        {"crmMute", 0},
        {"telRing", 0},
    };
    // The whole map is compared, so a field added to the state fails here until it is listed. The
    // message tests start from this state and rely on it being the resting one.
    QCOMPARE(MainWindowProbe::state(w), expected);
}

// A row names only the fields its message changes; message() lays them over the initial state, so
// an unwanted change elsewhere fails too. An empty map means that nothing may change, and the
// emitted list fixes the order as well as the names.
void tst_ConsoleMessages::message_data()
{
    QTest::addColumn<uint>("code");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QVariantMap>("changes");
    QTest::addColumn<QStringList>("emitted");

    const QStringList modules{"doRedrawModules"};
    const QStringList signalLamps{"doRedrawSignals"};

    {
        Payload p;
        QVariantList colours;
        for (int m = 0; m < 8; ++m) {
            // Module 0 sends 1, 2, 3 and module 7 sends 71, 72, 73. No number occurs twice, so
            // swapped modules or colour positions show up.
            p.i32(10 * m + 1).i32(10 * m + 2).i32(10 * m + 3);
            colours << QVariant(intList({10 * m + 1, 10 * m + 2, 10 * m + 3}));
        }
        QTest::newRow("73 colours, module-major")
            << 73u << bytes(p) << QVariantMap{{"moduleColor", colours}} << modules;
    }
    {
        Payload p;
        // The threshold is the first byte alone, read as signed: 0xC4 is 196, and 196 - 256 = -60.
        // The seven 0x7f bytes are filler that would spoil the value if more than one byte were
        // read. The channel and the enabled flag follow at bytes 8 and 12.
        p.raw("\xC4\x7f\x7f\x7f\x7f\x7f\x7f\x7f", 8).i32(2).i32(1);
        QTest::newRow("75 threshold 0xC4 is -60 dB")
            << 75u << bytes(p)
            << QVariantMap{{"silenceThreshold", -60}, {"silenceChannel", 2}, {"silenceEnabled", 1}}
            << QStringList{"doConfigSilenceDetection"};
    }
    {
        Payload p;
        p.i8(-128).zeros(7).i32(-1).i32(7);
        QTest::newRow("75 lowest threshold, values outside the known ones")
            << 75u << bytes(p)
            << QVariantMap{{"silenceThreshold", -128},
                           {"silenceChannel", -1},
                           {"silenceEnabled", 7}}
            << QStringList{"doConfigSilenceDetection"};
    }
    QTest::newRow("96 on states, 2 stored as sent")
        << 96u << int32s({1, 0, 2, 1, 0, 0, 1, INT_MIN})
        << QVariantMap{{"moduleOn", intList({1, 0, 2, 1, 0, 0, 1, INT_MIN})}} << modules;
    QTest::newRow("98 second states")
        << 98u << int32s({0, 1, 0, 0, 1, 0, 0, INT_MAX})
        << QVariantMap{{"moduleAlt", intList({0, 1, 0, 0, 1, 0, 0, INT_MAX})}} << modules;
    // Source types go to the captions and not into the state, so this row expects neither a change
    // nor a signal. The labels are checked in sourceCaptionsSetOnGuiThread().
    QTest::newRow("100 source types change no field")
        << 100u << int32s({1, 0, 7, 0, 0, 1}) << QVariantMap{} << QStringList{};
    QTest::newRow("101 non-stop") << 101u << int32s({1}) << QVariantMap{{"nonStop", 1}}
                                  << signalLamps;
    QTest::newRow("102 microphone: timer first, then lamps")
        << 102u << int32s({1}) << QVariantMap{{"micOn", 1}}
        << QStringList{"doHandleMicTimer", "doRedrawSignals"};
    QTest::newRow("104 on air 1 and 2")
        << 104u << int32s({1, 2}) << QVariantMap{{"onAir1", 1}, {"onAir2", 2}} << signalLamps;
    QTest::newRow("105 silence alarm")
        << 105u << int32s({1}) << QVariantMap{{"silenceAlarm", 1}} << signalLamps;
    QTest::newRow("107 control-room mute")
        << 107u << int32s({-7}) << QVariantMap{{"crmMute", -7}} << signalLamps;
    QTest::newRow("111 voice-track flags emit nothing")
        << 111u << int32s({2, 1, 0, 0, 0, 0, 0, 1})
        << QVariantMap{{"moduleVoicetrack", intList({2, 1, 0, 0, 0, 0, 0, 1})}} << QStringList{};
    QTest::newRow("112 telephone")
        << 112u << int32s({1}) << QVariantMap{{"telRing", 1}} << signalLamps;
    {
        Payload p;
        // The two 99s fill bytes 8 to 15. A handler that took the control-room levels from there
        // would store 99 instead of -20 and -22.
        p.f32(-10).f32(-12).f32(99).f32(99).f32(-20).f32(-22);
        QTest::newRow("128 levels, bytes 8 to 15 unused") << 128u << bytes(p)
                                                          << QVariantMap{{"levelProgLeft", -10.0},
                                                                         {"levelProgRight", -12.0},
                                                                         {"levelCrmLeft", -20.0},
                                                                         {"levelCrmRight", -22.0}}
                                                          << QStringList{"doKeepAliveTimer"};
    }
    {
        Payload p;
        // levelCrmLeft is left out of the changes because the -50 sent equals its initial value.
        // The fractions 0.25 and -49.5 are exact in binary, so float and double compare equal.
        p.f32(5).f32(0.25f).f32(0).f32(0).f32(-50).f32(-49.5f);
        QTest::newRow("128 top of the scale and fractions") << 128u << bytes(p)
                                                            << QVariantMap{{"levelProgLeft", 5.0},
                                                                           {"levelProgRight", 0.25},
                                                                           {"levelCrmRight", -49.5}}
                                                            << QStringList{"doKeepAliveTimer"};
    }

    // Every byte set, so that any handler that ran would change something.
    const QByteArray ones(64, '\x01');
    // Mostly neighbours of handled codes, plus both ends of the unsigned range, to catch a handler
    // that matches a range or truncates the code.
    for (uint code : {0u, 72u, 74u, 97u, 99u, 127u, 129u, 4294967295u})
        QTest::newRow(qPrintable(QStringLiteral("%1 ignored").arg(code)))
            << code << ones << QVariantMap{} << QStringList{};
}

// Delivered from a thread of its own, as the library does: the state is
// complete when the callback returns and the signals leave from that thread.
void tst_ConsoleMessages::message()
{
    QFETCH(uint, code);
    QFETCH(QByteArray, payload);
    QFETCH(QVariantMap, changes);
    QFETCH(QStringList, emitted);

    MainWindow w;
    SignalLog log(w);
    QVariantMap expected = MainWindowProbe::state(w);
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        // Catches a misspelt field name in a row: operator[] below would quietly add it as a new
        // key.
        QVERIFY2(expected.contains(it.key()), qPrintable(it.key()));
        expected[it.key()] = it.value();
    }

    // No events are processed between the delivery and the comparisons, so work that a handler had
    // queued for the GUI thread would be missing from both.
    QVERIFY(OrvaneFake::deliverFromThread(code, toVector(payload)));

    QCOMPARE(MainWindowProbe::state(w), expected);
    QCOMPARE(log.names, emitted);
}

// Off is a change only after on: from the initial state a handler that
// ignored the message would look the same.
void tst_ConsoleMessages::microphoneOff()
{
    MainWindow w;
    QVERIFY(OrvaneFake::deliverFromThread(ORVANE_MSG_MIC_ON, toVector(int32s({1}))));
    QCOMPARE(MainWindowProbe::state(w).value("micOn"), QVariant(1));
    QVariantMap expected = MainWindowProbe::state(w);
    expected["micOn"] = 0;

    // Created after the first delivery, so that it holds only the signals of the off message.
    SignalLog log(w);
    QVERIFY(OrvaneFake::deliverFromThread(ORVANE_MSG_MIC_ON, toVector(int32s({0}))));
    QCOMPARE(MainWindowProbe::state(w), expected);
    QCOMPARE(log.names, (QStringList{"doHandleMicTimer", "doRedrawSignals"}));
}

// The watchdog's slot must see the link alive before the meters get new
// targets, so the signal leaves before the levels are stored.
void tst_ConsoleMessages::levelsStoredAfterWatchdogSignal()
{
    MainWindow w;
    SignalLog log(w);
    Payload p;
    p.f32(-10).f32(-12).f32(99).f32(99).f32(-20).f32(-22);
    QVERIFY(OrvaneFake::deliverFromThread(ORVANE_MSG_LEVELS, p));
    // The single entry shows one emission, with the level still at its resting -50. The next line
    // finds the report's -10 in place once the delivery has returned.
    QCOMPARE(log.levelAtKeepAlive, QList<double>{-50.0});
    QCOMPARE(w.consoleState().snapshot().levels[0], -10.0);
}

// A flood of level reports queues one watchdog start, not one per report:
// the newest levels win, and every other message still arrives one by one.
void tst_ConsoleMessages::levelReportsCoalesce()
{
    MainWindow w;
    SignalLog log(w);
    for (int i = 0; i < 50; ++i) {
        Payload p;
        // The left programme level runs from -40 to -31 and starts over. The last report has i =
        // 49, and -40 + 49 % 10 = -31, the value expected below.
        p.f32(float(-40 + i % 10)).f32(-12).f32(0).f32(0).f32(-20).f32(-22);
        QVERIFY(OrvaneFake::deliverFromThread(ORVANE_MSG_LEVELS, p));
    }
    QVERIFY(OrvaneFake::deliverFromThread(ORVANE_MSG_MODULE_ON,
                                          toVector(int32s({1, 0, 0, 0, 0, 0, 0, 0}))));
    QVERIFY(OrvaneFake::deliverFromThread(ORVANE_MSG_MODULE_ON,
                                          toVector(int32s({0, 1, 0, 0, 0, 0, 0, 0}))));
    // No events have run yet, so the first watchdog start is still pending and the other 49
    // reports add none. Both module messages keep their own signal.
    QCOMPARE(log.names, (QStringList{"doKeepAliveTimer", "doRedrawModules", "doRedrawModules"}));
    QCOMPARE(w.consoleState().snapshot().levels[0], -31.0);

    // Once the watchdog has seen the link up, it reads the time of the last
    // report itself: reports wake the GUI thread no more.
    QCoreApplication::processEvents();
    Payload p;
    p.f32(-10).f32(-12).f32(0).f32(0).f32(-20).f32(-22);
    QVERIFY(OrvaneFake::deliverFromThread(ORVANE_MSG_LEVELS, p));
    QCOMPARE(log.names.count(QStringLiteral("doKeepAliveTimer")), 1);

    // After a loss the first report starts it again.
    w.link().expire();
    QVERIFY(OrvaneFake::deliverFromThread(ORVANE_MSG_LEVELS, p));
    // The same payload is sent again, so it is the lost link and not a changed level that brings
    // the second signal.
    QCOMPARE(log.names.count(QStringLiteral("doKeepAliveTimer")), 2);
}

void tst_ConsoleMessages::laterMessageOverwrites()
{
    MainWindow w;
    SignalLog log(w);
    // All eight start at 1, so each 0 in the next message has to clear a value. Merging the two
    // messages instead of replacing the first would leave ones behind.
    QVERIFY(OrvaneFake::deliverFromThread(ORVANE_MSG_MODULE_ON,
                                          toVector(int32s({1, 1, 1, 1, 1, 1, 1, 1}))));
    QVERIFY(OrvaneFake::deliverFromThread(ORVANE_MSG_MODULE_ON,
                                          toVector(int32s({0, 1, 0, 2, 0, 0, 0, 0}))));
    QCOMPARE(MainWindowProbe::state(w).value("moduleOn"),
             QVariant(intList({0, 1, 0, 2, 0, 0, 0, 0})));
    QCOMPARE(log.names, (QStringList{"doRedrawModules", "doRedrawModules"}));

    // One message's fields never clear another's.
    QVERIFY(OrvaneFake::deliverFromThread(ORVANE_MSG_MODULE_ALT,
                                          toVector(int32s({1, 0, 0, 0, 0, 0, 0, 0}))));
    QCOMPARE(MainWindowProbe::state(w).value("moduleOn"),
             QVariant(intList({0, 1, 0, 2, 0, 0, 0, 0})));
}

void tst_ConsoleMessages::sourceCaptionsSetOnGuiThread_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("mixed, 7 counts as set")
        << int32s({1, 0, 7, 0, 0, 1}) << QStringList{"MIC", "LINE", "USB", "LINE", "LINE", "VOIP"};
    // The position picks the caption: MIC for 1 and 2, USB for 3 to 5, VOIP for 6, and LINE
    // wherever the value is 0. INT_MIN and 256 have a zero low byte, so a test of that byte alone
    // would wrongly give LINE.
    QTest::newRow("any non-zero value sets")
        << int32s({2, -1, 1, 2, INT_MIN, 256})
        << QStringList{"MIC", "MIC", "USB", "USB", "USB", "VOIP"};
    QTest::newRow("all line inputs") << int32s({0, 0, 0, 0, 0, 0})
                                     << QStringList{"LINE", "LINE", "LINE", "LINE", "LINE", "LINE"};
}

void tst_ConsoleMessages::sourceCaptionsSetOnGuiThread()
{
    QFETCH(QByteArray, payload);
    QFETCH(QStringList, expected);

    MainWindow w;
    SignalLog log(w);
    // No row expects "?", so a label that still shows it has not been written since.
    for (int i = 1; i <= 6; ++i)
        label(w, "label_src_" + QByteArray::number(i))->setText(QStringLiteral("?"));

    QVERIFY(OrvaneFake::deliverFromThread(ORVANE_MSG_SOURCE_TYPES, toVector(payload)));
    // The library's thread has returned, and no label was touched there.
    QCOMPARE(captions(w), QStringList({"?", "?", "?", "?", "?", "?"}));

    // QTRY_COMPARE runs the event loop while it waits, which lets the queued caption update reach
    // the labels. The log is checked after that, so a late signal would be seen too.
    QTRY_COMPARE(captions(w), expected);
    QCOMPARE(log.names, QStringList{});
}

// Supplies main() with the application object that has to exist before a window is built. The moc
// include below is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(tst_ConsoleMessages)
#include "tst_consolemessages.moc"
