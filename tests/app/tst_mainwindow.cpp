// SPDX-License-Identifier: GPL-3.0-or-later
#include "probe.h"

#include "eventcounter.h"
#include "lampcolumn.h"
#include "mictimer.h"
#include "modulestrip.h"
#include "orvanefake.h"
#include "zelanalogclock.h"
#include "zeldigitalclock.h"
#include "zelppmmeter.h"

#include <QApplication>
#include <QMenuBar>
#include <QPointer>
#include <QtTest>

#include <thread>

using OrvaneFake::Call;
using OrvaneFake::Function;

namespace {

// styleSheet() returns the text as it was set, so the line breaks count in the comparison. Both
// constants give the same colour but cannot stand in for each other.
const QString heading = QStringLiteral("QLabel\n{\ncolor: rgb(255, 255, 255);\n}");
const QString white = QStringLiteral("color: rgb(255, 255, 255);");

// The module number is one-based as in the picture files, so callers with a button index pass i +
// 1.
QString moduleSheet(int module, const char *colour)
{
    return QStringLiteral("image: url(:/resources/png/OrvaneMeterIcons2/sunken/%1-%2.png);")
        .arg(module)
        .arg(QLatin1String(colour));
}

// The window's own buttons have no object name; the tests call them by their
// member names.
QWidget *widgetNamed(MainWindow &w, const QString &name)
{
    if (name == QLatin1String("settingsButton"))
        return w.lampColumn().settingsButton();
    if (name == QLatin1String("nonStopButton"))
        return w.lampColumn().nonStopButton();
    // The digit of "moduleButtons[3]" is at position 14, after 13 letters and the bracket. One
    // character is read, which limits the index to 0 to 9.
    if (name.startsWith(QLatin1String("moduleButtons")))
        return w.moduleStrip().button(name.mid(14, 1).toInt());
    // A name that is not found gives null, which formWidget() checks before it uses the widget.
    return w.findChild<QWidget *>(name);
}

QString parentName(QWidget *widget)
{
    return widget->parentWidget() ? widget->parentWidget()->objectName() : QString();
}

std::vector<uint8_t> levels()
{
    return OrvaneFake::Payload().f32(-10).f32(-10).zeros(8).f32(-10).f32(-10).bytes();
}

} // namespace

// Builds the main window on a fake link library and pins down its widgets, its stacking, the calls
// it makes while it is constructed, and the order in which it is taken down. Qt Test runs the
// slots in the order declared here and pairs a slot with its _data function by name. Most checks
// read the window straight after construction, before an event loop has run, so what they see is
// the work of the constructor. The fake records the library calls and can be told to fail the open
// or to call a hook at the close.
class tst_MainWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void formWidget_data();
    void formWidget();
    void stackingOrder();
    void windowProperties();
    void widgetProperty_data();
    void widgetProperty();
    void startUp_data();
    void startUp();
    void openFails();
    void teardown();
};

// Runs before each test and each data row. Without the cleared store, the "empty store" row of
// startUp() could read old values, and teardown() could find a key left by an earlier window. The
// reset matters too: openFails() leaves the fake refusing to open, and teardown() needs an open
// link.
void tst_MainWindow::init()
{
    clearSettingsStore();
    OrvaneFake::reset();
}

// The row tag is also the name by which formWidget() looks up the widget, so renaming a row
// changes what is tested.
void tst_MainWindow::formWidget_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<int>("pointSize"); // 0: the application's default font
    QTest::addColumn<QString>("styleSheet");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("alignment"); // 0: not a label

    const QString central = QStringLiteral("centralWidget");
    const int centred = Qt::AlignCenter;
    // What a QLabel has when nobody sets an alignment. The rows for picture labels expect it to be
    // untouched.
    const int labelDefault = Qt::AlignLeft | Qt::AlignVCenter;
    const QString footer = QStringLiteral("Zelmark Broadcast Systems - version 1.0.2.0");

    for (const char *name : {"ProgLeft", "ProgRight", "CrmLeft", "CrmRight"}) {
        const int x = QByteArray(name) == "ProgLeft"    ? 54
                      : QByteArray(name) == "ProgRight" ? 143
                      : QByteArray(name) == "CrmLeft"   ? 210
                                                        : 299;
        QTest::newRow(name) << "ZELPPMMeter" << central << QRect(x, 73, 12, 415) << 0 << QString()
                            << QString() << 0;
    }
    QTest::newRow("AnalogClock") << "ZELAnalogClock" << central << QRect(348, 85, 410, 410) << 0
                                 << QString() << QString() << 0;
    QTest::newRow("DigitalClock") << "ZELDigitalClock" << central << QRect(348, 260, 410, 111) << 0
                                  << QString() << QString() << 0;
    QTest::newRow("proglabel") << "myLabel" << central << QRect(69, 504, 71, 31) << 15 << heading
                               << "Master" << centred;
    QTest::newRow("crmlabel") << "myLabel" << central << QRect(230, 504, 61, 31) << 15 << heading
                              << "CRM" << centred;
    QTest::newRow("timelabel") << "myLabel" << central << QRect(485, 504, 141, 31) << 15 << heading
                               << "System Time" << centred;
    QTest::newRow("signalslabel") << "myLabel" << central << QRect(810, 504, 141, 31) << 15
                                  << heading << "Signals" << centred;
    QTest::newRow("footerlabel") << "QLabel" << central << QRect(380, 620, 340, 21) << 10
                                 << QString() << footer << centred;
    // The captions are 164 pixels apart, from x = 76 for the first to 76 + 164 * 5 = 896 for the
    // sixth.
    for (int n = 1; n <= 6; ++n)
        QTest::newRow(qPrintable(QStringLiteral("label_src_%1").arg(n)))
            << "QLabel" << central << QRect(76 + 164 * (n - 1), 581, 31, 20) << 10 << white
            << "LINE" << centred;

    // The lamps are 48 pixels apart. The gap at y = 310, between 262 and 358, is taken by
    // nonStopButton, which has its own row below because its parent is the window.
    const struct
    {
        const char *name;
        const char *image;
        int y;
    } lamps[] = {{"label_telring", "phone", 166}, {"label_onair1", "onair1", 214},
                 {"label_onair2", "onair2", 262}, {"label_silence", "silence", 358},
                 {"label_micon", "micon", 406},   {"label_crmmute", "crmmute", 454}};
    for (const auto &l : lamps)
        QTest::newRow(l.name) << "QLabel" << central << QRect(820, l.y, 121, 41) << 0
                              << lampSheet(l.image, false) << QString() << labelDefault;
    QTest::newRow("label_mictime")
        << "QLabel" << central << QRect(509, 390, 90, 16) << 12 << "color: rgb(255, 0, 0);"
        << "time" << centred;

    // These widgets are children of the window and not of the central widget, so their geometry is
    // in window coordinates. stackingOrder() relies on the same parentage.
    const QString window = QStringLiteral("MainWindow");
    QTest::newRow("settingsButton")
        << "myLabel" << window << QRect(900, 28, 25, 25) << 0
        << "image: url(:/resources/png/Settings.png);" << QString() << labelDefault;
    QTest::newRow("nonStopButton") << "myLabel" << window << QRect(820, 310, 121, 41) << 0
                                   << lampSheet("nonstop", false) << QString() << labelDefault;
    // The index in the tag counts from 0 and the picture from 1: moduleButtons[5] is at x = 53 +
    // 164 * 5 = 873 and shows 6-grey.png.
    for (int i = 0; i < 6; ++i)
        QTest::newRow(qPrintable(QStringLiteral("moduleButtons[%1]").arg(i)))
            << "myLabel" << window << QRect(53 + 164 * i, 546, 61, 61) << 0
            << moduleSheet(i + 1, "grey") << QString() << labelDefault;
}

void tst_MainWindow::formWidget()
{
    QFETCH(QString, className);
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);
    QFETCH(int, pointSize);
    QFETCH(QString, styleSheet);
    QFETCH(QString, text);
    QFETCH(int, alignment);

    MainWindow w;
    QWidget *widget = widgetNamed(w, QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(widget);
    // The meta object gives the class the widget was really made as, so a plain QLabel in place of
    // a myLabel fails here even though both would look the same.
    QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), className);
    QCOMPARE(parentName(widget), parent);
    QCOMPARE(widget->geometry(), geometry);
    QCOMPARE(widget->styleSheet(), styleSheet);

    const QFont font = widget->font();
    QCOMPARE(font.family(), QApplication::font().family());
    // A size of 0 in the row stands for a widget that keeps the application's font size.
    QCOMPARE(font.pointSize(), pointSize ? pointSize : QApplication::font().pointSize());
    // Weight is compared for the 15 and 10 point labels, and the slant below for the 10 point
    // ones. The 12 point label_mictime is left out of both.
    if (pointSize == 15 || pointSize == 10)
        QCOMPARE(font.weight(), int(QFont::Normal));
    if (pointSize == 10)
        QVERIFY(!font.italic());

    // The meters and clocks are no labels and skip this block, so the empty text and the 0
    // alignment in their rows are not compared.
    if (auto *label = qobject_cast<QLabel *>(widget)) {
        QCOMPARE(label->text(), text);
        QCOMPARE(int(label->alignment()), alignment);
        QCOMPARE(label->frameShape(), QFrame::NoFrame);
    }
}

void tst_MainWindow::stackingOrder()
{
    MainWindow w;
    QStringList central;
    // Qt keeps child widgets in stacking order, the lowest first, so this list tells what is drawn
    // over what. Children that are not widgets, such as a layout, have no place in it and are left
    // out.
    for (QObject *child : w.centralWidget()->children()) {
        if (child->isWidgetType())
            central << child->objectName();
    }
    // The order matters where widgets overlap. DigitalClock and label_mictime lie inside the
    // rectangle of AnalogClock, and they are drawn over it because they come later. A new child of
    // the central widget must be added here at its place.
    const QStringList expected{"ProgLeft", "ProgRight", "CrmLeft", "CrmRight", "AnalogClock",
                               "DigitalClock", "proglabel", "crmlabel", "timelabel", "footerlabel",
                               "label_src_1", "label_src_2", "label_src_3", "label_src_4",
                               "label_src_5", "label_src_6", "label_onair1", "label_onair2",
                               "label_silence", "label_micon", "label_crmmute", "label_mictime",
                               "label_telring", "signalslabel",
                               // Made in code, hidden until wanted.
                               "clockWarning", "endTimeText",
                               // The screen reader's announcements: no pixel.
                               "announcer", "peakReadoutProgramme", "overProgramme",
                               "peakReadoutControlRoom", "overControlRoom"};
    QCOMPARE(central, expected);

    // The window's own buttons lie above the whole central widget, in order.
    QList<QWidget *> above;
    // Labels are collected only once the central widget has been passed. A button that slipped
    // below it would be missing from the list, and the comparison would fail. Other children of
    // the window, such as the menu bar, are passed over.
    bool pastCentral = false;
    for (QObject *child : w.children()) {
        if (child == w.centralWidget())
            pastCentral = true;
        else if (pastCentral && qobject_cast<myLabel *>(child))
            above << static_cast<QWidget *>(child);
    }
    QList<QWidget *> buttons{w.lampColumn().settingsButton(), w.lampColumn().nonStopButton()};
    for (int i = 0; i < ModuleStrip::moduleCount; ++i)
        buttons << w.moduleStrip().button(i);
    QCOMPARE(above, buttons);
}

void tst_MainWindow::windowProperties()
{
    MainWindow w;
    QCOMPARE(w.objectName(), QStringLiteral("MainWindow"));
    QCOMPARE(w.windowTitle(), QStringLiteral("Talvix Meters"));
    QCOMPARE(w.size(), QSize(986, 650));
    QCOMPARE(w.minimumSize(), QSize(986, 650));
    QCOMPARE(w.sizePolicy().horizontalPolicy(), QSizePolicy::Maximum);
    QCOMPARE(w.sizePolicy().verticalPolicy(), QSizePolicy::Maximum);
    QCOMPARE(w.sizePolicy().horizontalStretch(), 0);
    QCOMPARE(w.sizePolicy().verticalStretch(), 0);
    QVERIFY(!w.autoFillBackground());
    QVERIFY(w.styleSheet().isEmpty());
    // An icon made from a file that cannot be found is not null, but it has no sizes. Asking for
    // the sizes therefore shows that a picture was loaded.
    QVERIFY(!w.windowIcon().availableSizes().isEmpty());

    QCOMPARE(w.centralWidget()->objectName(), QStringLiteral("centralWidget"));
    QVERIFY(!w.centralWidget()->autoFillBackground());
    // menuBar() makes a new bar when the window has none, so a null check would prove nothing. The
    // object name tells the form's bar from one made on the spot.
    QMenuBar *menu = w.menuBar();
    QCOMPARE(menu->objectName(), QStringLiteral("menuBar"));
    QCOMPARE(menu->geometry(), QRect(0, 0, 986, 21));
    QVERIFY(menu->actions().isEmpty());

    // The same pair of names is given to QSettings in startUp() and teardown(). If it changes, the
    // settings already stored are no longer found.
    QCOMPARE(QCoreApplication::organizationName(), QStringLiteral("Zelmark"));
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Talvix Meters"));
    QVERIFY(!QCoreApplication::organizationDomain().isEmpty());
}

void tst_MainWindow::widgetProperty_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("value");

    // The tag joins both names, as in "AnalogClock.DotSize", so that a failure shows which
    // property of which widget is wrong.
    const auto row = [](const char *object, const char *property, const QVariant &value) {
        QTest::addRow("%s.%s", object, property) << object << QByteArray(property) << value;
    };
    // Property names are looked up as text at run time. They must match the widget's declaration
    // letter for letter, and the compiler does not notice when they differ.
    for (const char *meter : {"ProgLeft", "ProgRight", "CrmLeft", "CrmRight"})
        row(meter, "GradientForground", true);

    row("AnalogClock", "HourLines", true);
    row("AnalogClock", "HourLinesColor", QColor(0, 255, 0, 255));
    row("AnalogClock", "MinuteLines", true);
    row("AnalogClock", "MinuteLinesLength", 4);
    row("AnalogClock", "MinuteLinesColor", QColor(0, 170, 0, 255));
    row("AnalogClock", "SecondDots", true);
    row("AnalogClock", "SecondDotsCountDown", false);
    row("AnalogClock", "DotSize", 4);
    row("AnalogClock", "DotColor", QColor(255, 255, 255, 255));
    row("AnalogClock", "Hands", true);
    row("AnalogClock", "HourHandColor", QColor(255, 0, 0, 128));
    row("AnalogClock", "HourHandBorder", 24);
    row("AnalogClock", "HourHandLength", 12);
    row("AnalogClock", "HourHandWidth", 12);
    row("AnalogClock", "MinuteHandColor", QColor(0, 0, 255, 128));
    row("AnalogClock", "MinuteHandBorder", 8);
    row("AnalogClock", "MinuteHandLength", 28);
    row("AnalogClock", "MinuteHandWidth", 8);

    row("DigitalClock", "TimeDisplayFont", QFont("DejaVu Sans", 40));
    row("DigitalClock", "TimeDisplayFontColor", QColor(255, 255, 255, 255));
    row("DigitalClock", "DateDisplay", true);
    row("DigitalClock", "DateDisplayFont", QFont("DejaVu Sans", 24));
    row("DigitalClock", "DateDisplayFontColor", QColor(255, 255, 255, 255));
}

void tst_MainWindow::widgetProperty()
{
    QFETCH(QString, object);
    QFETCH(QByteArray, property);
    QFETCH(QVariant, value);

    MainWindow w;
    QWidget *widget = w.findChild<QWidget *>(object);
    QVERIFY(widget);
    const QVariant actual = widget->property(property.constData());
    // An unknown property gives an invalid value. Checking that first separates a missing property
    // from one with the wrong value.
    QVERIFY2(actual.isValid(), property.constData());
    QCOMPARE(actual, value);
}

void tst_MainWindow::startUp_data()
{
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<QByteArray>("host");
    QTest::addColumn<int>("recvPort");
    QTest::addColumn<int>("sendPort");

    QTest::newRow("empty store") << QVariantMap{} << QByteArray("127.0.0.1") << 18150 << 18153;
    // The two ports differ from the defaults and from each other, so swapped ports show up. The
    // host has a letter outside ASCII: U+00FC must reach the library as the UTF-8 bytes C3 BC.
    QTest::newRow("stored host and ports, receive port first")
        << QVariantMap{{"remote_host", QStringLiteral("mixer-\u00fc.local")},
                       {"udp_send", 40000},
                       {"udp_recv", 2000}}
        << QByteArray("mixer-\xc3\xbc.local") << 2000 << 40000;
}

void tst_MainWindow::startUp()
{
    QFETCH(QVariantMap, stored);
    QFETCH(QByteArray, host);
    QFETCH(int, recvPort);
    QFETCH(int, sendPort);

    {
        // The block ends the life of this QSettings, which writes out its values, before the
        // window is made and reads them.
        QSettings settings("Zelmark", "Talvix Meters");
        for (auto it = stored.cbegin(); it != stored.cend(); ++it)
            settings.setValue(it.key(), it.value());
    }

    MainWindow w;
    // No event loop has run yet, so the calls listed here were all made while the window was
    // constructed.
    const std::vector<Call> calls = OrvaneFake::calls();
    orvane_link *link = OrvaneFake::lastHandle();
    QVERIFY(link);
    QCOMPARE(w.link().handle(), link);

    // Open, logging and the callback, then the twelve state requests. The callback comes before
    // the first request, so that an answer finds a receiver.
    QCOMPARE(calls.size(), size_t(3 + 12));
    QCOMPARE(calls[0].function, Function::Open);
    QCOMPARE(QByteArray::fromStdString(calls[0].host), host);
    QCOMPARE(int(calls[0].recvPort), recvPort);
    QCOMPARE(int(calls[0].sendPort), sendPort);
    QCOMPARE(calls[1].function, Function::Logging);
    QCOMPARE(calls[1].link, link);
    QCOMPARE(calls[1].value, int64_t(1));
    QCOMPARE(calls[2].function, Function::RegisterCallback);
    QCOMPARE(calls[2].link, link);
    QVERIFY(calls[2].callback == &myCallback);
    QCOMPARE(calls[2].context, static_cast<void *>(&w));
    // The order is part of the check: request i must be call 3 + i, and must carry the handle that
    // the open returned.
    const std::vector<uint32_t> expected{100, 96, 98, 73, 75, 111, 104, 101, 105, 102, 107, 112};
    for (size_t i = 0; i < expected.size(); ++i) {
        QCOMPARE(calls[3 + i].function, Function::Request);
        QCOMPARE(calls[3 + i].link, link);
        QCOMPARE(uint32_t(calls[3 + i].value), expected[i]);
    }

    // Waiting for the first level report: offline, watchdog running, the
    // meters' frame clock resting until a bar moves.
    QVERIFY(!w.link().isOnline());
    // The watchdog is single-shot with 1000 ms, so it must be started again to watch for longer
    // than a second.
    QVERIFY(w.link().watchdog()->isActive());
    QVERIFY(w.link().watchdog()->isSingleShot());
    QCOMPARE(w.link().watchdog()->interval(), 1000);
    QVERIFY(w.micTimer().displayTimer()->isActive());
    QCOMPARE(w.micTimer().displayTimer()->interval(), 100);
    QVERIFY(!w.frames().timer()->isActive());
    // Together the two constants set the rate of the release: 0.133 every 10 ms is 13.3 a second.
    // Changing one without the other changes that rate.
    QCOMPARE(int(MeterFrames::releaseIntervalNs / 1000000), 10);
    QCOMPARE(MeterFrames::releaseStep, 0.133);
    QVERIFY(!w.moduleStrip().flashTimer()->isActive());
    QVERIFY(!w.lampColumn().silenceBlinkTimer()->isActive());
    QCOMPARE(w.backdrop().artwork(), QStringLiteral(":/resources/png/background_offline.png"));
}

void tst_MainWindow::openFails()
{
    // Must come before the window is made, because the constructor opens the link.
    OrvaneFake::setOpenFails(true);
    MainWindow w;
    // A child of a hidden window is never visible. Without showing the window, the check on
    // label_mictime below would pass whatever the code did.
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));

    const std::vector<Call> calls = OrvaneFake::calls();
    // After a failed open the constructor must stop there: no logging, no callback and no state
    // requests on a null handle.
    QCOMPARE(calls.size(), size_t(1));
    QCOMPARE(calls[0].function, Function::Open);
    QVERIFY(!w.link().handle());
    QVERIFY(!w.link().isOnline());
    QVERIFY(!w.link().watchdog()->isActive());
    QVERIFY(!w.micTimer().displayTimer()->isActive());
    QVERIFY(!w.frames().timer()->isActive());
    QCOMPARE(w.backdrop().artwork(), QStringLiteral(":/resources/png/background_offline.png"));
    // With no link the display tick never runs: the form's placeholder text
    // must not be what the clock face shows.
    QVERIFY(!label(w, "label_mictime")->isVisible());

    // The clicks still go out, with the null handle the library ignores.
    OrvaneFake::clearCalls();
    QTest::mouseClick(w.moduleStrip().button(3), Qt::LeftButton);
    QTest::mouseClick(w.lampColumn().nonStopButton(), Qt::LeftButton);
    const std::vector<Call> clicks = OrvaneFake::calls();
    // A mouse click is a press and a release, and together they must give a single call per
    // button.
    QCOMPARE(clicks.size(), size_t(2));
    QCOMPARE(clicks[0].function, Function::RemoteOn);
    QVERIFY(!clicks[0].link);
    // The library gets the button's index counted from 0, not the number on its picture.
    QCOMPARE(clicks[0].value, int64_t(3));
    QCOMPARE(clicks[0].action, 2);
    QCOMPARE(clicks[1].function, Function::RemoteNonStop);
    QVERIFY(!clicks[1].link);
    QCOMPARE(clicks[1].value, int64_t(2));
}

void tst_MainWindow::teardown()
{
    // Made on the heap so that the test chooses the moment of destruction and can still look at
    // the fake afterwards.
    auto *w = new MainWindow;
    orvane_link *link = OrvaneFake::lastHandle();
    QVERIFY(OrvaneFake::isOpen(link));

    // The QPointer turns null when the label is destroyed, so it tells inside the hook whether the
    // form still exists, without touching a dead object.
    QPointer<QLabel> caption = label(*w, "label_src_1");
    bool formAliveAtClose = false;
    bool settingsWrittenAtClose = false;
    // The hook holds references to locals of this function, so the link has to be closed before
    // the function returns. The delete below sees to that.
    OrvaneFake::setCloseHook([&](orvane_link *) {
        formAliveAtClose = !caption.isNull();
        // init() emptied the store, so the key can only come from this window, and it must have
        // been written before the link was closed.
        settingsWrittenAtClose = QSettings("Zelmark", "Talvix Meters").contains("remote_host");
    });

    // Messages from the library's thread whose queued slots and captions have
    // not run yet when the window goes.
    QVERIFY(OrvaneFake::deliverFromThread(ORVANE_MSG_ON_AIR, OrvaneFake::Payload().i32(1).i32(1)));
    QVERIFY(OrvaneFake::deliverFromThread(ORVANE_MSG_SOURCE_TYPES,
                                          OrvaneFake::Payload().i32(1).zeros(20)));
    QVERIFY(OrvaneFake::deliverFromThread(ORVANE_MSG_LEVELS, levels()));

    // Deleted directly, with no return to the event loop, so that the calls queued above are still
    // pending when the window goes.
    delete w;
    // The link must be closed while the form still stands, because the library's thread can call
    // back into the window until then.
    QVERIFY(formAliveAtClose);
    QVERIFY(settingsWrittenAtClose);
    QVERIFY(caption.isNull());
    QVERIFY(!OrvaneFake::isOpen(link));
    const std::vector<Call> calls = OrvaneFake::calls();
    // Close has to be the last call of all: anything sent after it would use a handle that is no
    // longer open.
    QCOMPARE(calls.back().function, Function::Close);
    QCOMPARE(calls.back().link, link);

    // Nothing reaches the dead window: the link delivers no more, and the
    // slot calls queued for it went with it. A call queued to any other
    // object would still be delivered here, and run on the dead window.
    QVERIFY(!OrvaneFake::deliverFromThread(ORVANE_MSG_ON_AIR, OrvaneFake::Payload().i32(0).i32(0)));
    EventCounter queuedCalls(QCoreApplication::instance(), QEvent::MetaCall);
    QCOMPARE(queuedCalls.take(), 0);
}

// Widgets need a QApplication, which this macro creates before it runs the tests.
QTEST_MAIN(tst_MainWindow)
#include "tst_mainwindow.moc"
