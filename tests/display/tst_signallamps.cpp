// SPDX-License-Identifier: GPL-3.0-or-later
#include "probe.h"

#include "mylabel.h"

#include <QtTest>

using P = MainWindowProbe;

namespace {

QString lampSheet(const char *name, bool active)
{
    return QStringLiteral("image: url(:/resources/png/OrvaneMeterIcons2/signals/%1-%2.png);")
        .arg(QLatin1String(name), active ? QStringLiteral("active") : QStringLiteral("inactive"));
}

} // namespace

class tst_SignalLamps : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void lampFollowsItsField_data();
    void lampFollowsItsField();
    void onAirMessageLightsOnlyOnAir1();
    void silenceAlarmTimer();
    void silenceLampFlashes();
    void nonStopClick();
    void telephoneKeptAfterLoss();
    void darkUnderNoConsole_data();
    void darkUnderNoConsole();

private:
    struct Lamp
    {
        const char *name;
        QWidget *label;
        std::atomic<int32_t> *field;
    };
    QList<Lamp> lamps();

    std::unique_ptr<MainWindow> w;
};

void tst_SignalLamps::init()
{
    OrvaneFake::reset();
    w = std::make_unique<MainWindow>();
    QVERIFY(linkComesUp(*w));
    P::stopTimers(*w);
}

void tst_SignalLamps::cleanup()
{
    w.reset();
}

QList<tst_SignalLamps::Lamp> tst_SignalLamps::lamps()
{
    Ui::MainWindow *ui = P::ui(*w);
    return {{"phone", ui->label_telring, &P::telRing(*w)},
            {"onair1", ui->label_onair1, &P::onAir1(*w)},
            {"onair2", ui->label_onair2, &P::onAir2(*w)},
            {"nonstop", P::nonStopButton(*w), &P::nonStop(*w)},
            {"silence", ui->label_silence, &P::silenceAlarm(*w)},
            {"micon", ui->label_micon, &P::micOn(*w)},
            {"crmmute", ui->label_crmmute, &P::crmMute(*w)}};
}

void tst_SignalLamps::lampFollowsItsField_data()
{
    QTest::addColumn<int>("lamp");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("active");

    const char *names[] = {"phone", "onair1", "onair2", "nonstop", "silence", "micon", "crmmute"};
    for (int i = 0; i < 7; ++i) {
        QTest::addRow("%s 1", names[i]) << i << 1 << true;
        QTest::addRow("%s 0", names[i]) << i << 0 << false;
        QTest::addRow("%s 2", names[i]) << i << 2 << false;
    }
}

void tst_SignalLamps::lampFollowsItsField()
{
    QFETCH(int, lamp);
    QFETCH(int, value);
    QFETCH(bool, active);

    const QList<Lamp> all = lamps();
    for (const Lamp &l : all)
        QCOMPARE(l.label->styleSheet(), lampSheet(l.name, false));
    *all[lamp].field = value;
    P::onRedrawSignals(*w);
    for (int i = 0; i < all.size(); ++i)
        QCOMPARE(all[i].label->styleSheet(), lampSheet(all[i].name, i == lamp && active));
}

void tst_SignalLamps::onAirMessageLightsOnlyOnAir1()
{
    const int32_t onAir[2] = {1, 0};
    QVERIFY(consoleSends(ORVANE_MSG_ON_AIR, onAir));
    for (const Lamp &l : lamps())
        QCOMPARE(l.label->styleSheet(), lampSheet(l.name, l.field == &P::onAir1(*w)));
}

void tst_SignalLamps::silenceAlarmTimer()
{
    QTimer *timer = P::silenceAlarmTimer(*w);
    QLabel *silence = P::ui(*w)->label_silence;
    const int32_t on = 1;
    const int32_t off = 0;

    QVERIFY(consoleSends(ORVANE_MSG_SILENCE_ALARM, on));
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 400);
    QCOMPARE(silence->styleSheet(), lampSheet("silence", true));

    // Any signal message starts the period over.
    QTRY_VERIFY(timer->remainingTime() < 250);
    QVERIFY(consoleSends(ORVANE_MSG_CRM_MUTE, on));
    QVERIFY(timer->isActive());
    QVERIFY(timer->remainingTime() > 300);

    QVERIFY(consoleSends(ORVANE_MSG_SILENCE_ALARM, off));
    QVERIFY(!timer->isActive());
    QCOMPARE(silence->styleSheet(), lampSheet("silence", false));
}

void tst_SignalLamps::silenceLampFlashes()
{
    QLabel *silence = P::ui(*w)->label_silence;
    P::silenceAlarm(*w) = 1;
    P::onRedrawSignals(*w);
    P::silenceAlarmTimer(*w)->stop();

    P::onSilenceAlarm(*w);
    QCOMPARE(silence->styleSheet(), lampSheet("silence", false));
    P::onSilenceAlarm(*w);
    QCOMPARE(silence->styleSheet(), lampSheet("silence", true));
    P::onSilenceAlarm(*w);
    // A redraw in the dark phase lights the lamp again, and the blink starts over.
    P::onRedrawSignals(*w);
    QCOMPARE(silence->styleSheet(), lampSheet("silence", true));
    P::onSilenceAlarm(*w);
    QCOMPARE(silence->styleSheet(), lampSheet("silence", false));

    // A tick that comes after the alarm ended, before its redraw, lights nothing.
    P::silenceAlarm(*w) = 0;
    P::onSilenceAlarm(*w);
    QCOMPARE(silence->styleSheet(), lampSheet("silence", false));
}

void tst_SignalLamps::nonStopClick()
{
    OrvaneFake::clearCalls();
    QTest::mouseClick(P::nonStopButton(*w), Qt::LeftButton);
    const auto calls = callsOf(OrvaneFake::Function::RemoteNonStop);
    QCOMPARE(calls.size(), size_t(1));
    QVERIFY(calls[0].link != nullptr);
    QCOMPARE(calls[0].link, w->link().handle());
    QCOMPARE(calls[0].value, int64_t(2));
    QCOMPARE(P::nonStopButton(*w)->styleSheet(), lampSheet("nonstop", false));
}

void tst_SignalLamps::telephoneKeptAfterLoss()
{
    const QList<Lamp> all = lamps();
    for (const Lamp &l : all)
        *l.field = 1;
    P::onRedrawSignals(*w);
    w->link().expire();
    for (const Lamp &l : all)
        QCOMPARE(l.label->styleSheet(), lampSheet(l.name, l.label == P::ui(*w)->label_telring));
    QVERIFY(!P::silenceAlarmTimer(*w)->isActive());
}

void tst_SignalLamps::darkUnderNoConsole_data()
{
    QTest::addColumn<bool>("lostBefore");
    QTest::newRow("lost after the link was up") << true;
    QTest::newRow("before the first report") << false;
}

// Without the console no lamp claims a state that nobody confirms: a signal
// message that arrives meanwhile (a late answer, a console that sends no
// levels) lights nothing until the link is up. The telephone alone follows
// its message, a caller may be waiting.
void tst_SignalLamps::darkUnderNoConsole()
{
    QFETCH(bool, lostBefore);
    if (lostBefore) {
        w->link().expire();
    } else {
        w.reset();
        OrvaneFake::reset();
        w = std::make_unique<MainWindow>();
        P::stopTimers(*w);
    }
    QVERIFY(!w->link().isOnline());
    const int32_t on = 1;
    const int32_t both[2] = {1, 1};
    QVERIFY(consoleSends(ORVANE_MSG_ON_AIR, both));
    QVERIFY(consoleSends(ORVANE_MSG_NON_STOP, on));
    QVERIFY(consoleSends(ORVANE_MSG_SILENCE_ALARM, on));
    QVERIFY(consoleSends(ORVANE_MSG_MIC_ON, on));
    QVERIFY(consoleSends(ORVANE_MSG_CRM_MUTE, on));
    QVERIFY(consoleSends(ORVANE_MSG_TEL_RING, on));
    const QList<Lamp> all = lamps();
    for (const Lamp &l : all) {
        const bool telephone = l.label == P::ui(*w)->label_telring;
        QCOMPARE(l.label->styleSheet(), lampSheet(l.name, telephone));
        const QString state = telephone ? QStringLiteral(", lit") : QStringLiteral(", off");
        QVERIFY2(l.label->accessibleName().endsWith(state), qPrintable(l.label->accessibleName()));
    }
    QVERIFY(!P::silenceAlarmTimer(*w)->isActive());

    // Back: the lamps show the console's state at once.
    QVERIFY(linkComesUp(*w));
    for (const Lamp &l : all)
        QCOMPARE(l.label->styleSheet(), lampSheet(l.name, *l.field == 1));
    QVERIFY(P::silenceAlarmTimer(*w)->isActive());
}

QTEST_MAIN(tst_SignalLamps)
#include "tst_signallamps.moc"
