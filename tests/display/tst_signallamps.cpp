// SPDX-License-Identifier: GPL-3.0-or-later
#include "probe.h"

#include "lampcolumn.h"
#include "mylabel.h"

#include <QtTest>

using P = MainWindowProbe;

namespace {

// Checks the seven signal lamps of a real MainWindow by sending fake console messages and
// comparing each lamp's style sheet with the active or inactive image of its name. A lamp is
// addressed by its index, 0 for the phone to 6 for crmmute; lamps(), the codes in send() and the
// names in the data rows must keep the same order. Tests start with the link up and the timers
// stopped, and step the silence lamp's blink by hand where its phase matters. The phone is the
// exception throughout: it follows its message even without the link.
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
    // The name is the one used in the image path, not the widget's object name. The window owns
    // the label, so a list from lamps() must not be used after w is reset.
    struct Lamp
    {
        const char *name;
        QWidget *label;
    };
    // In the column's order, each found by its own name.
    QList<Lamp> lamps();
    // The console sends the lamp's message; the two on-air lamps share one.
    void send(int lamp, int32_t value);

    std::unique_ptr<MainWindow> w;
    // What the console last sent for each lamp.
    int32_t sent[7] = {};
};

void tst_SignalLamps::init()
{
    OrvaneFake::reset();
    w = std::make_unique<MainWindow>();
    std::fill(std::begin(sent), std::end(sent), 0);
    QVERIFY(linkComesUp(*w));
    P::stopTimers(*w);
}

void tst_SignalLamps::cleanup()
{
    w.reset();
}

QList<tst_SignalLamps::Lamp> tst_SignalLamps::lamps()
{
    const auto form = [this](const char *name) { return w->findChild<QWidget *>(name); };
    return {{"phone", form("label_telring")},   {"onair1", form("label_onair1")},
            {"onair2", form("label_onair2")},   {"nonstop", w->lampColumn().nonStopButton()},
            {"silence", form("label_silence")}, {"micon", form("label_micon")},
            {"crmmute", form("label_crmmute")}};
}

void tst_SignalLamps::send(int lamp, int32_t value)
{
    sent[lamp] = value;
    // The on-air message carries both lamps, so the other one's last value has to go along. After
    // send(1, 1), send(2, 1) sends {1, 1}; a 0 in the first place would put onair1 out.
    const int32_t onAir[2] = {sent[1], sent[2]};
    const uint32_t codes[7] = {ORVANE_MSG_TEL_RING, ORVANE_MSG_ON_AIR,        ORVANE_MSG_ON_AIR,
                               ORVANE_MSG_NON_STOP, ORVANE_MSG_SILENCE_ALARM, ORVANE_MSG_MIC_ON,
                               ORVANE_MSG_CRM_MUTE};
    if (codes[lamp] == ORVANE_MSG_ON_AIR)
        QVERIFY(consoleSends(ORVANE_MSG_ON_AIR, onAir));
    else
        QVERIFY(consoleSends(codes[lamp], value));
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
        // Only exactly 1 lights a lamp; 2 is treated like 0.
        QTest::addRow("%s 2", names[i]) << i << 2 << false;
    }
}

void tst_SignalLamps::lampFollowsItsField()
{
    QFETCH(int, lamp);
    QFETCH(int, value);
    QFETCH(bool, active);

    const QList<Lamp> all = lamps();
    // Every lamp is checked dark first, so the one found lit below was lit by this message.
    for (const Lamp &l : all)
        QCOMPARE(l.label->styleSheet(), lampSheet(l.name, false));
    send(lamp, value);
    // All seven are compared, not just the one addressed, so a message that reaches a wrong lamp
    // is noticed as well.
    for (int i = 0; i < all.size(); ++i)
        QCOMPARE(all[i].label->styleSheet(), lampSheet(all[i].name, i == lamp && active));
}

void tst_SignalLamps::onAirMessageLightsOnlyOnAir1()
{
    const int32_t onAir[2] = {1, 0};
    QVERIFY(consoleSends(ORVANE_MSG_ON_AIR, onAir));
    for (const Lamp &l : lamps())
        QCOMPARE(l.label->styleSheet(), lampSheet(l.name, l.name == QLatin1String("onair1")));
}

void tst_SignalLamps::silenceAlarmTimer()
{
    QTimer *timer = w->lampColumn().silenceBlinkTimer();
    QWidget *silence = w->findChild<QWidget *>("label_silence");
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
    QWidget *silence = w->findChild<QWidget *>("label_silence");
    LampColumn &column = w->lampColumn();
    send(4, 1);
    // With the timer stopped, only the direct calls below change the phase: lit at first, then
    // dark, lit and dark again.
    column.silenceBlinkTimer()->stop();

    column.blinkSilence();
    QCOMPARE(silence->styleSheet(), lampSheet("silence", false));
    column.blinkSilence();
    QCOMPARE(silence->styleSheet(), lampSheet("silence", true));
    column.blinkSilence();
    // A redraw in the dark phase lights the lamp again, and the blink starts over.
    send(3, 0);
    QCOMPARE(silence->styleSheet(), lampSheet("silence", true));
    column.blinkSilence();
    QCOMPARE(silence->styleSheet(), lampSheet("silence", false));

    // A tick that comes after the alarm ended, before its redraw, lights nothing.
    column.setShownSource([] { return ShownState(); });
    // The lamp is dark at this point, so an ordinary blink would light it. With the default state
    // as its source, it must stay dark.
    column.blinkSilence();
    QCOMPARE(silence->styleSheet(), lampSheet("silence", false));
}

void tst_SignalLamps::nonStopClick()
{
    OrvaneFake::clearCalls();
    QTest::mouseClick(w->lampColumn().nonStopButton(), Qt::LeftButton);
    const auto calls = callsOf(OrvaneFake::Function::RemoteNonStop);
    QCOMPARE(calls.size(), size_t(1));
    QVERIFY(calls[0].link != nullptr);
    QCOMPARE(calls[0].link, w->link().handle());
    QCOMPARE(calls[0].value, int64_t(2));
    // The click alone does not light the lamp; that takes the console's own message.
    QCOMPARE(w->lampColumn().nonStopButton()->styleSheet(), lampSheet("nonstop", false));
}

void tst_SignalLamps::telephoneKeptAfterLoss()
{
    const QList<Lamp> all = lamps();
    for (int i = 0; i < all.size(); ++i)
        send(i, 1);
    w->link().expire();
    for (const Lamp &l : all)
        QCOMPARE(l.label->styleSheet(), lampSheet(l.name, l.name == QLatin1String("phone")));
    // The alarm was on when the link was lost, so the blink has to be stopped along with the lamp.
    QVERIFY(!w->lampColumn().silenceBlinkTimer()->isActive());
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
        // init() has already brought the link up, so the state before the first report needs a new
        // window on which linkComesUp() is not called. The lamps are looked up only after this, as
        // the old labels are gone.
        w.reset();
        OrvaneFake::reset();
        w = std::make_unique<MainWindow>();
        P::stopTimers(*w);
    }
    QVERIFY(!w->link().isOnline());
    const QList<Lamp> all = lamps();
    for (int i = 1; i < all.size(); ++i)
        send(i, 1);
    send(0, 1);
    for (const Lamp &l : all) {
        const bool telephone = l.name == QLatin1String("phone");
        QCOMPARE(l.label->styleSheet(), lampSheet(l.name, telephone));
        // The spoken name has to agree with the drawn image, so a state that is not shown is not
        // announced either.
        const QString state = telephone ? QStringLiteral(", lit") : QStringLiteral(", off");
        QVERIFY2(l.label->accessibleName().endsWith(state), qPrintable(l.label->accessibleName()));
    }
    QVERIFY(!w->lampColumn().silenceBlinkTimer()->isActive());

    // Back: the lamps show the console's state at once.
    QVERIFY(linkComesUp(*w));
    // No lamp message is sent after the link's return, so the values that arrived while it was
    // down must have been kept, though not shown.
    for (const Lamp &l : all)
        QCOMPARE(l.label->styleSheet(), lampSheet(l.name, true));
    // The silence alarm was among those values, so its blink starts now as well.
    QVERIFY(w->lampColumn().silenceBlinkTimer()->isActive());
}

QTEST_MAIN(tst_SignalLamps)
#include "tst_signallamps.moc"
