// SPDX-License-Identifier: GPL-3.0-or-later
// What the window shows, decided from plain values: no window, no console.
#include "shownstate.h"

#include <QtTest>

namespace {

// Both flags are set because the tests that start from here expect lit lamps, coloured modules and
// a running microphone time. The remaining fields keep their defaults.
ShownLink up()
{
    ShownLink link;
    link.online = true;
    link.live = true;
    link.host = QStringLiteral("127.0.0.1");
    return link;
}

// Sets neither online nor live, so it relies on ShownLink's defaults for both: the tests that
// expect dark lamps and grey buttons hold only while those defaults are false.
ShownLink lost()
{
    ShownLink link;
    link.host = QStringLiteral("127.0.0.1");
    link.lostAt = QTime(15, 32, 31);
    return link;
}

using Snapshot = ConsoleState::Snapshot;

// Each lamp's field, written out here apart from the code's own table.
int32_t Snapshot::*lampField(int lamp)
{
    // Returns a pointer to member, so that lamp() can write one field by lamp number. As the
    // mapping does not come from the code under test, a wrong entry there makes lamp() fail
    // instead of agreeing with itself.
    switch (lamp) {
    case Shown::TelephoneLamp:
        return &Snapshot::telRing;
    case Shown::OnAir1Lamp:
        return &Snapshot::onAir1;
    case Shown::OnAir2Lamp:
        return &Snapshot::onAir2;
    case Shown::NonStopLamp:
        return &Snapshot::nonStop;
    case Shown::SilenceAlarmLamp:
        return &Snapshot::silenceAlarm;
    case Shown::MicOnLamp:
        return &Snapshot::micOn;
    // A lamp added to Shown needs a case of its own above, since a number not listed there gets
    // crmMute.
    default:
        return &Snapshot::crmMute;
    }
}

// Handed to shownState() and expected back at the same index, whatever the state of the link.
const std::array<QString, 6> lineCaptions{{"MIC", "MIC", "LINE", "USB", "USB", "VOIP"}};

} // namespace

// Qt Test runs the private slots as tests and calls a slot ending in _data first, to fill the
// table for its namesake. A test that is renamed must take its _data slot along.
class tst_ShownState : public QObject
{
    Q_OBJECT

private slots:
    void lamp_data();
    void lamp();
    void moduleColour_data();
    void moduleColour();
    void offlineModules();
    void micTime_data();
    void micTime();
    void linkReason_data();
    void linkReason();
};

void tst_ShownState::lamp_data()
{
    QTest::addColumn<int>("lamp");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("online");
    QTest::addColumn<bool>("lit");

    for (int i = 0; i < Shown::LampCount; ++i) {
        const char *key = Shown::lampFacts(Shown::Lamp(i)).key;
        QTest::addRow("%s 1", key) << i << 1 << true << true;
        QTest::addRow("%s 0", key) << i << 0 << true << false;
        // A lamp lights on exactly 1; a plain test for nonzero would fail here.
        QTest::addRow("%s 2 is off", key) << i << 2 << true << false;
        // Only the telephone outlasts the link.
        QTest::addRow("%s 1 offline", key) << i << 1 << false << (i == Shown::TelephoneLamp);
    }
}

void tst_ShownState::lamp()
{
    QFETCH(int, lamp);
    QFETCH(int, value);
    QFETCH(bool, online);
    QFETCH(bool, lit);

    Snapshot console;
    console.*lampField(lamp) = value;
    const ShownState s = shownState(console, online ? up() : lost(), 0, lineCaptions);
    // Checks the whole array and not just the lamp that was set, so a field wired to two lamps or
    // to the wrong one fails too.
    for (int i = 0; i < Shown::LampCount; ++i)
        QCOMPARE(s.lamps[i], i == lamp && lit);
}

void tst_ShownState::moduleColour_data()
{
    // The three codes stand in the order on, second state, off; on and alt decide which of them
    // becomes the colour.
    QTest::addColumn<QList<int>>("codes");
    QTest::addColumn<int>("on");
    QTest::addColumn<int>("alt");
    QTest::addColumn<int>("colour");
    QTest::addColumn<QString>("word");

    // With these codes, on 1 picks 2, on 1 with alt 1 picks 1, and on 0 picks 0 whatever alt says.
    // Each state has a different code, so a wrong pick shows.
    const QList<int> console = {2, 1, 0};
    QTest::newRow("on") << console << 1 << 0 << 2 << "green";
    QTest::newRow("on, second state") << console << 1 << 1 << 1 << "red";
    QTest::newRow("second state 2 counts as unset") << console << 1 << 2 << 2 << "green";
    QTest::newRow("off") << console << 0 << 0 << 0 << "grey";
    QTest::newRow("off, second state ignored") << console << 0 << 1 << 0 << "grey";
    QTest::newRow("on value 2 is off") << console << 2 << 1 << 0 << "grey";
    QTest::newRow("code 3 is grey") << QList<int>{3, 3, 3} << 1 << 0 << 3 << "grey";
    // The off colour is the third code, here 1, and not a fixed grey.
    QTest::newRow("off colour red") << QList<int>{2, 2, 1} << 0 << 0 << 1 << "red";
}

void tst_ShownState::moduleColour()
{
    QFETCH(QList<int>, codes);
    QFETCH(int, on);
    QFETCH(int, alt);
    QFETCH(int, colour);
    QFETCH(QString, word);

    Snapshot console;
    // Every other module a distinct state, so that mixed-up indices show.
    for (auto &c : console.moduleColor)
        c = {1, 1, 1};
    // With all modules on and all three of their codes 1, the modules not under test must show
    // colour 1.
    console.moduleOn.fill(1);
    const int module = 3;
    console.moduleColor[module] = {codes[0], codes[1], codes[2]};
    console.moduleOn[module] = on;
    console.moduleAlt[module] = alt;
    const ShownState s = shownState(console, up(), 0, lineCaptions);
    for (int i = 0; i < 6; ++i) {
        const ShownModule &m = s.modules[i];
        QCOMPARE(m.colour, i == module ? colour : 1);
        QCOMPARE(m.caption, lineCaptions[i]);
    }
    // The number is kept as the console gave it, and only the word goes through colourOf(): code 3
    // stays 3 in the module but reads "grey".
    QCOMPARE(QLatin1String(Shown::colourWord(Shown::colourOf(s.modules[module].colour))), word);
    QCOMPARE(s.modules[module].on, on == 1);
    // This follows alt alone: with on 0 and alt 1 it is true, although the colour then comes from
    // the off code.
    QCOMPARE(s.modules[module].second, alt == 1);
}

// Without the console every button is grey and reads off, whatever it said
// last; the captions stay, they name the sockets.
void tst_ShownState::offlineModules()
{
    Snapshot console;
    for (size_t i = 0; i < console.moduleOn.size(); ++i) {
        console.moduleOn[i] = 1;
        console.moduleAlt[i] = 1;
        // None of the codes is 0, so the 0 expected below can only come from the lost link and not
        // from a code in the snapshot.
        console.moduleColor[i] = {2, 1, 2};
        console.moduleVoicetrack[i] = 1;
    }
    const ShownState s = shownState(console, lost(), 0, lineCaptions);
    for (int i = 0; i < 6; ++i) {
        const ShownModule &m = s.modules[i];
        QCOMPARE(m.colour, 0);
        QCOMPARE(m.on, false);
        QCOMPARE(m.second, false);
        QCOMPARE(m.voicetrack, false);
        QCOMPARE(m.caption, lineCaptions[i]);
    }
    // The same snapshot over a working link shows its second-state code 1 and the voicetrack,
    // which proves that the link alone made the difference above.
    const ShownState online = shownState(console, up(), 0, lineCaptions);
    QCOMPARE(online.modules[0].colour, 1);
    QCOMPARE(online.modules[0].voicetrack, true);
}

void tst_ShownState::micTime_data()
{
    QTest::addColumn<bool>("live");
    QTest::addColumn<int>("micOn");
    QTest::addColumn<bool>("shown");

    QTest::newRow("on") << true << 1 << true;
    QTest::newRow("off") << true << 0 << false;
    QTest::newRow("2 is off") << true << 2 << false;
    QTest::newRow("link lost") << false << 1 << false;
}

void tst_ShownState::micTime()
{
    QFETCH(bool, live);
    QFETCH(int, micOn);
    QFETCH(bool, shown);

    Snapshot console;
    console.micOn = micOn;
    ShownLink link = up();
    // Only live changes; online stays true from up(). The "link lost" row therefore shows that
    // live by itself hides the time.
    link.live = live;
    const qint64 start = 1766068190000;
    const ShownState s = shownState(console, link, start, lineCaptions);
    QCOMPARE(s.micTimeShown, shown);
    // A hidden time must also reset micSince to 0; the nonzero start tells the two cases apart.
    QCOMPARE(s.micSince, shown ? start : 0);
}

void tst_ShownState::linkReason_data()
{
    QTest::addColumn<bool>("online");
    QTest::addColumn<QString>("openFailure");
    QTest::addColumn<bool>("waiting");
    QTest::addColumn<bool>("heard");
    QTest::addColumn<QString>("reason");

    QTest::newRow("online") << true << QString() << false << true << QString();
    // The failure text comes back word for word. It names port 2000 while the link has 2001, so a
    // text rebuilt from the link would not match.
    QTest::newRow("open failed") << false << QStringLiteral("Receive port 2000 is in use") << false
                                 << false << QStringLiteral("Receive port 2000 is in use");
    QTest::newRow("waiting") << false << QString() << true << false
                             << QStringLiteral(
                                    "Waiting for the console at 127.0.0.1 on receive port 2001");
    QTest::newRow("never heard")
        << false << QString() << false << false
        << QStringLiteral("No levels yet from the console at 127.0.0.1 on receive port 2001");
    QTest::newRow("lost") << false << QString() << false << true
                          << QStringLiteral("No levels from the console at 127.0.0.1 on receive "
                                            "port 2001 since 15:32:31");
}

void tst_ShownState::linkReason()
{
    QFETCH(bool, online);
    QFETCH(QString, openFailure);
    QFETCH(bool, waiting);
    QFETCH(bool, heard);
    QFETCH(QString, reason);

    // Starting from lost() gives every row a lostAt of 15:32:31. Only heard decides whether the
    // reason mentions it: the "never heard" row has the time set and still expects no "since".
    ShownLink link = lost();
    link.online = online;
    link.openFailure = openFailure;
    link.waiting = waiting;
    link.heard = heard;
    link.receivePort = 2001;
    const ShownState s = shownState(Snapshot(), link, 0, lineCaptions);
    QCOMPARE(s.online, online);
    QCOMPARE(s.linkReason, reason);
}

// Makes a QCoreApplication, so the test runs without a display. The moc output is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(tst_ShownState)
#include "tst_shownstate.moc"
