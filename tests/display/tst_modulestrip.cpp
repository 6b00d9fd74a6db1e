// SPDX-License-Identifier: GPL-3.0-or-later
#include "probe.h"

#include "modulestrip.h"
#include "mylabel.h"

#include <QtTest>

#include <cstring>

using P = MainWindowProbe;

namespace {

// Drives the module strip of a real MainWindow with fake console messages and compares each
// button's style sheet with the image expected for its number and colour. Every test gets a fresh
// window with its link up and its timers stopped, so tests advance the flash themselves through
// tick(). The setters change one entry of a local copy of the console's arrays and send the whole
// array, so what a test set earlier goes out again with later messages. Module indices start at 0
// but image numbers at 1: module 0 is compared with sheet(1, ...).
QString sheet(int number, const char *color)
{
    return QStringLiteral("image: url(:/resources/png/OrvaneMeterIcons2/sunken/%1-%2.png);")
        .arg(number)
        .arg(QLatin1String(color));
}

// Share of the button's pixels whose colour is clearly of the given hue.
double share(const QImage &image, bool (*isHue)(const QColor &))
{
    int hits = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            hits += isHue(image.pixelColor(x, y)) ? 1 : 0;
    // The cast forces floating-point division; in integers, anything short of full coverage would
    // come out as 0.
    return double(hits) / (image.width() * image.height());
}

// The margin of 60 keeps neutral tones out: (0, 200, 100) counts as green, while grey (200, 200,
// 200) does not. No pixel can pass both this and isRed.
bool isGreen(const QColor &c)
{
    return c.green() > 120 && c.green() > c.red() + 60 && c.green() > c.blue() + 60;
}

bool isRed(const QColor &c)
{
    return c.red() > 120 && c.red() > c.green() + 60 && c.red() > c.blue() + 60;
}

} // namespace

class tst_ModuleStrip : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void startsGrey();
    void steadyColour_data();
    void steadyColour();
    void imageDrawn();
    void voicetrackFlashes_data();
    void voicetrackFlashes();
    void moduleMessageDoesNotInterruptFlash();
    void clearedFlagReturnsToSteady();
    void tickRestsWithoutVoicetrack();
    void clickSendsRemoteOnOnly();
    void clickFromOtherSenderIgnored();
    void allGreyAfterLoss();

private:
    // The console's module state: each setter sends its message, as the
    // console does.
    void setColours(int module, int on, int alt, int off);
    void setOn(int module, int32_t value);
    void setAlt(int module, int32_t value);
    // The flags start the flash's tick; the test takes the ticks itself.
    void setVoicetrack(int module, int32_t value);
    QString shown(int module) const { return w->moduleStrip().button(module)->styleSheet(); }
    void tick() { w->moduleStrip().flash(); }

    std::unique_ptr<MainWindow> w;
    // One row per module, in the order on, second state, off. There are eight rows because the
    // messages cover the console's eight modules, although the strip shows six.
    int32_t colours[8][3] = {};
    int32_t on[8] = {};
    int32_t alt[8] = {};
    int32_t voicetrack[8] = {};
};

void tst_ModuleStrip::init()
{
    OrvaneFake::reset();
    w = std::make_unique<MainWindow>();
    // A new console: nothing sent yet.
    std::memset(colours, 0, sizeof colours);
    // QtTest runs all tests on the same object, so without this the first message of a test would
    // repeat values left by the one before.
    for (int32_t *sent : {on, alt, voicetrack})
        std::fill(sent, sent + 8, 0);
    QVERIFY(linkComesUp(*w));
    // This has to follow linkComesUp(), because the link coming up starts the flash's timer, and a
    // real tick would shift the phase the tests count on.
    P::stopTimers(*w);
}

void tst_ModuleStrip::cleanup()
{
    w.reset();
}

// As the data rows below show, code 2 is green, 1 is red, and 0 and 3 are grey. A failing QVERIFY
// in these setters leaves only the setter: the test is marked failed but runs on.
void tst_ModuleStrip::setColours(int module, int whenOn, int whenAlt, int whenOff)
{
    colours[module][0] = whenOn;
    colours[module][1] = whenAlt;
    colours[module][2] = whenOff;
    QVERIFY(consoleSends(ORVANE_MSG_MODULE_COLOURS, colours));
}

void tst_ModuleStrip::setOn(int module, int32_t value)
{
    on[module] = value;
    QVERIFY(consoleSends(ORVANE_MSG_MODULE_ON, on));
}

void tst_ModuleStrip::setAlt(int module, int32_t value)
{
    alt[module] = value;
    QVERIFY(consoleSends(ORVANE_MSG_MODULE_ALT, alt));
}

void tst_ModuleStrip::setVoicetrack(int module, int32_t value)
{
    voicetrack[module] = value;
    QVERIFY(consoleSends(ORVANE_MSG_VOICETRACK, voicetrack));
    // The wait runs the event loop until the message has started the timer. Stopping it earlier
    // would let it start afterwards and tick in between the test's own ticks.
    QTRY_VERIFY(w->moduleStrip().flashTimer()->isActive());
    w->moduleStrip().flashTimer()->stop();
}

void tst_ModuleStrip::startsGrey()
{
    for (int i = 0; i < 6; ++i)
        QCOMPARE(shown(i), sheet(i + 1, "grey"));
}

void tst_ModuleStrip::steadyColour_data()
{
    QTest::addColumn<int>("module");
    QTest::addColumn<QList<int>>("codes");
    QTest::addColumn<int>("on");
    QTest::addColumn<int>("alt");
    QTest::addColumn<QString>("expected");

    const QList<int> console = {2, 1, 0};
    QTest::newRow("on") << 0 << console << 1 << 0 << sheet(1, "green");
    QTest::newRow("on, second state") << 0 << console << 1 << 1 << sheet(1, "red");
    // The second state takes effect only at exactly 1, unlike the voice-track flag, where any
    // non-zero value counts.
    QTest::newRow("second state 2 counts as unset") << 0 << console << 1 << 2 << sheet(1, "green");
    QTest::newRow("off") << 0 << console << 0 << 0 << sheet(1, "grey");
    QTest::newRow("off, second state ignored") << 0 << console << 0 << 1 << sheet(1, "grey");
    QTest::newRow("on value 2 is off") << 0 << console << 2 << 1 << sheet(1, "grey");
    QTest::newRow("code 3 is grey") << 0 << QList<int>{3, 3, 3} << 1 << 0 << sheet(1, "grey");
    // Off is not simply grey: module 2 is off, so its third code, 1, is used and image 3 is red.
    QTest::newRow("off colour red") << 2 << QList<int>{2, 2, 1} << 0 << 0 << sheet(3, "red");
    QTest::newRow("module 6") << 5 << console << 1 << 0 << sheet(6, "green");
}

void tst_ModuleStrip::steadyColour()
{
    QFETCH(int, module);
    QFETCH(QList<int>, codes);
    QFETCH(int, on);
    QFETCH(int, alt);
    QFETCH(QString, expected);

    // Every module gets a distinct state, so a redraw that mixes up indices shows.
    for (int i = 0; i < 8; ++i)
        setColours(i, 1, 1, 1);
    setColours(module, codes[0], codes[1], codes[2]);
    setOn(module, on);
    setAlt(module, alt);

    // The other modules were never switched on, so they show their off colour, code 1, which is
    // red.
    for (int i = 0; i < 6; ++i)
        QCOMPARE(shown(i), i == module ? expected : sheet(i + 1, "red"));
}

// A style sheet can name an image that does not load, and the text comparisons would still pass.
// This test grabs the drawn button and looks at its pixels.
void tst_ModuleStrip::imageDrawn()
{
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    myLabel *button = w->moduleStrip().button(0);
    setColours(0, 2, 1, 0);
    setOn(0, 1);
    const QImage green = button->grab().toImage();
    setAlt(0, 1);
    const QImage red = button->grab().toImage();

    QVERIFY2(share(green, isGreen) > 0.05, "the green frame is drawn");
    // Not one pixel of the other hue is allowed, so a frame left over from the other state would
    // fail.
    QCOMPARE(share(green, isRed), 0.0);
    QVERIFY2(share(red, isRed) > 0.05, "the red frame is drawn");
    QCOMPARE(share(red, isGreen), 0.0);
}

void tst_ModuleStrip::voicetrackFlashes_data()
{
    QTest::addColumn<int>("module");
    QTest::addColumn<int>("on");
    QTest::addColumn<QString>("lit");
    QTest::addColumn<QString>("dark");

    QTest::newRow("module 1 on") << 0 << 1 << sheet(1, "green") << sheet(1, "grey");
    QTest::newRow("module 2 on") << 1 << 1 << sheet(2, "green") << sheet(2, "grey");
    QTest::newRow("module 3 on") << 2 << 1 << sheet(3, "green") << sheet(3, "grey");
    QTest::newRow("module 6 on") << 5 << 1 << sheet(6, "green") << sheet(6, "grey");
    // A module that is off has the same image in both phases, so its flag must not light it.
    QTest::newRow("module 1 off stays off") << 0 << 0 << sheet(1, "grey") << sheet(1, "grey");
}

void tst_ModuleStrip::voicetrackFlashes()
{
    QFETCH(int, module);
    QFETCH(int, on);
    QFETCH(QString, lit);
    QFETCH(QString, dark);

    for (int i = 0; i < 8; ++i) {
        setColours(i, 2, 1, 0);
        setOn(i, 1);
    }
    // Comes after the loop, which switched every module on, so that the row's own value is the one
    // that stands.
    setOn(module, on);
    setVoicetrack(module, 2); // any non-zero value sets the flag

    // The phase is shared by all modules of a window and starts lit.
    for (int step = 0; step < 5; ++step) {
        tick();
        // Steps 0, 2 and 4 are lit, 1 and 3 dark; five ticks show the phase alternating rather
        // than changing once.
        QCOMPARE(shown(module), step % 2 == 0 ? lit : dark);
        // Modules without the flag keep their steady colour through the flash.
        for (int i = 0; i < 6; ++i)
            if (i != module)
                QCOMPARE(shown(i), sheet(i + 1, "green"));
    }
}

void tst_ModuleStrip::moduleMessageDoesNotInterruptFlash()
{
    setColours(0, 2, 1, 0);
    setOn(0, 1);
    setVoicetrack(0, 1);
    tick();
    QCOMPARE(shown(0), sheet(1, "green"));
    tick();
    QCOMPARE(shown(0), sheet(1, "grey"));

    // Both messages arrive in the dark phase. The redraw they cause must keep module 0 dark
    // instead of painting its steady green.
    setOn(1, 1);
    setAlt(0, 0);
    QCOMPARE(shown(0), sheet(1, "grey"));
    QCOMPARE(shown(1), sheet(2, "grey")); // no colours for module 2: code 0
    tick();
    QCOMPARE(shown(0), sheet(1, "green"));
}

void tst_ModuleStrip::clearedFlagReturnsToSteady()
{
    setColours(0, 2, 1, 0);
    setOn(0, 1);
    setVoicetrack(0, 1);
    tick();
    QCOMPARE(shown(0), sheet(1, "green"));
    tick();
    QCOMPARE(shown(0), sheet(1, "grey"));

    const int32_t flags[8] = {};
    // Sent directly, since setVoicetrack() waits for a running timer, which is for setting a flag,
    // not clearing it.
    QVERIFY(consoleSends(ORVANE_MSG_VOICETRACK, flags));
    QCOMPARE(shown(0), sheet(1, "grey")); // message 111 redraws nothing itself
    tick();
    QCOMPARE(shown(0), sheet(1, "green"));
    // Two ticks cover both phases: a module that still flashed would be grey after one of them.
    tick();
    QCOMPARE(shown(0), sheet(1, "green"));
}

// The flash's tick wakes the program only while a module is voice-tracked.
void tst_ModuleStrip::tickRestsWithoutVoicetrack()
{
    // This local hides the member function of the same name, hence this->tick() below.
    QTimer *tick = w->moduleStrip().flashTimer();
    // The link comes up again: the tick starts with it.
    w->link().expire();
    QVERIFY(!tick->isActive());
    QVERIFY(linkComesUp(*w));
    QVERIFY(tick->isActive());
    // With no flag set, a single tick is enough for the timer to stop itself.
    this->tick();
    QVERIFY(!tick->isActive());

    setColours(2, 2, 1, 0);
    setOn(2, 1);
    const int32_t flags[8] = {0, 0, 1, 0, 0, 0, 0, 0};
    QVERIFY(consoleSends(ORVANE_MSG_VOICETRACK, flags));
    QTRY_VERIFY(tick->isActive());
    QCOMPARE(tick->interval(), 400);
    this->tick();
    QVERIFY(tick->isActive());
    // Only a difference between two successive ticks is checked, so it does not matter in which
    // phase the flash stands here.
    const QString first = shown(2);
    this->tick();
    QVERIFY(shown(2) != first);

    // Cleared: one more tick brings the steady colour back, then it rests.
    const int32_t none[8] = {};
    QVERIFY(consoleSends(ORVANE_MSG_VOICETRACK, none));
    this->tick();
    QCOMPARE(shown(2), sheet(3, "green"));
    QVERIFY(!tick->isActive());
}

void tst_ModuleStrip::clickSendsRemoteOnOnly()
{
    setColours(3, 2, 1, 0);
    setOn(3, 1);
    OrvaneFake::clearCalls();

    QTest::mouseClick(w->moduleStrip().button(3), Qt::LeftButton);

    const auto calls = callsOf(OrvaneFake::Function::RemoteOn);
    QCOMPARE(calls.size(), size_t(1));
    QVERIFY(calls[0].link != nullptr);
    QCOMPARE(calls[0].link, w->link().handle());
    QCOMPARE(calls[0].value, int64_t(3));
    QCOMPARE(calls[0].action, 2);
    // The click only sends a request. The button keeps its colour, as no module message has come
    // back from the console.
    QCOMPARE(shown(3), sheet(4, "green"));
}

// Only the strip's six modules are ever switched: the console has eight,
// and a press for any other would switch a module nobody sees.
void tst_ModuleStrip::clickFromOtherSenderIgnored()
{
    OrvaneFake::clearCalls();
    for (int module : {-1, 6, 7, 8})
        w->moduleStrip().press(module);
    QCOMPARE(callsOf(OrvaneFake::Function::RemoteOn).size(), size_t(0));
    // Index 5 is the last module shown and 6 the first beyond it, so the two checks pin the limit
    // from both sides.
    w->moduleStrip().press(5);
    QCOMPARE(callsOf(OrvaneFake::Function::RemoteOn).size(), size_t(1));
}

void tst_ModuleStrip::allGreyAfterLoss()
{
    for (int i = 0; i < 6; ++i) {
        setColours(i, 2, 1, 0);
        setOn(i, 1);
        // Gives modules 1, 3 and 5 the second state, so the strip alternates green and red before
        // the loss.
        setAlt(i, i % 2);
    }
    QCOMPARE(shown(1), sheet(2, "red"));
    w->link().expire();
    for (int i = 0; i < 6; ++i)
        QCOMPARE(shown(i), sheet(i + 1, "grey"));
    // A module message without the console changes nothing shown.
    const int32_t on[8] = {1, 1, 1, 1, 1, 1, 0, 0};
    QVERIFY(consoleSends(ORVANE_MSG_MODULE_ON, on));
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(shown(i), sheet(i + 1, "grey"));
        // In a name such as "Module 1, off, LINE" the section between the first two commas is "
        // off", with its leading space.
        QCOMPARE(w->moduleStrip().button(i)->accessibleName().section(QLatin1Char(','), 1, 1),
                 QStringLiteral(" off"));
    }
    // The state is kept for when the link returns.
    QVERIFY(linkComesUp(*w));
    // The test sends nothing after the link's return: module 0 is green and module 1 red from the
    // colours and second states sent before the loss.
    QCOMPARE(shown(0), sheet(1, "green"));
    QCOMPARE(shown(1), sheet(2, "red"));
}

QTEST_MAIN(tst_ModuleStrip)
#include "tst_modulestrip.moc"
