// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader is told, read back through Qt's accessibility interface.
#include "probe.h"

#include "busroles.h"
#include "lampcolumn.h"
#include "modulestrip.h"
#include "mylabel.h"
#include "screenreadertexts.h"
#include "zelannouncer.h"
#include "zelclocksource.h"
#include "zelppmmeter.h"

#include <QAccessible>
#include <QSignalSpy>
#include <QtTest>

using P = MainWindowProbe;

namespace {

// Stands in for the clock function, so the clock names checked in offline() can be given to the
// second: 14:29:50.
QDateTime fixedMoment()
{
    return QDateTime(QDate(2026, 12, 18), QTime(14, 29, 50));
}

// Asks Qt for the object's accessible interface, the same route an assistive tool takes. A null
// object or one without an interface yields "(none)", so a failed lookup shows up as a readable
// mismatch instead of a crash.
QString nameOf(QObject *object)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(object);
    return face ? face->text(QAccessible::Name) : QStringLiteral("(none)");
}

} // namespace

// Qt Test calls init() before and cleanup() after each test function and each data row, so every
// case gets its own window and no state carries over. The tests drive that window through console
// messages or read it untouched, then compare what the accessibility interface reports.
class tst_Accessibility : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void offline();
    void online();
    void roles_data();
    void roles();
    void linkAnnounced();

private:
    std::unique_ptr<MainWindow> w;
};

void tst_Accessibility::init()
{
    // The double is cleared while no window exists, so the callback the new window registers comes
    // after the reset.
    OrvaneFake::reset();
    // Replaced before the window is built, so a time read during construction is already the fixed
    // one.
    ZEL::currentDateTime = fixedMoment;
    w = std::make_unique<MainWindow>();
    P::stopTimers(*w);
}

void tst_Accessibility::cleanup()
{
    // The window goes first, while the fixed clock is still in place; the function pointer is
    // global and has to be put back for whatever runs next.
    w.reset();
    ZEL::currentDateTime = &QDateTime::currentDateTime;
}

// Checks the names of a window that has received no message at all.
void tst_Accessibility::offline()
{
    const auto ui = [this](const char *name) { return w->findChild<QObject *>(name); };
    QCOMPARE(QAccessible::queryAccessibleInterface(w.get())->text(QAccessible::Description),
             QStringLiteral("No console"));
    QCOMPARE(nameOf(ui("label_onair1")), QStringLiteral("On air 1, off"));
    // Button indexes start at 0 while the spoken numbers start at 1, so button(2) is "Module 3".
    QCOMPARE(nameOf(w->moduleStrip().button(2)), QStringLiteral("Module 3, off, LINE"));
    QCOMPARE(nameOf(ui("ProgLeft")), QStringLiteral("Programme left, below \u221250 dB"));
    // The date in the locale's long form (tst_clockface has its words).
    const QString date = QLocale().toString(fixedMoment().date(), QLocale::LongFormat);
    QCOMPARE(nameOf(ui("AnalogClock")), "Studio clock, " + date + ", 14:29:50");
    QCOMPARE(nameOf(ui("DigitalClock")), "Time, " + date + ", 14:29:50");
    QCOMPARE(nameOf(w->lampColumn().settingsButton()), QStringLiteral("Settings"));
}

void tst_Accessibility::online()
{
    const auto ui = [this](const char *name) { return w->findChild<QObject *>(name); };
    // Slots 0 and 1 are programme left and right, 4 and 5 control room left and right. The values
    // exercise the rounding to whole dB: -12.2 is read as −12, 3.4 as +3, and -0.4 as a plain 0
    // without a sign.
    const float levels[6] = {-12.2f, 3.4f, 0, 0, -30.0f, -0.4f};
    QVERIFY(consoleSends(ORVANE_MSG_LEVELS, levels));
    // Waits with the event loop running, since the description need not change within the delivery
    // itself.
    QTRY_COMPARE(QAccessible::queryAccessibleInterface(w.get())->text(QAccessible::Description),
                 QStringLiteral("Console connected"));
    P::stopTimers(*w);
    const int32_t onAir[2] = {1, 0};
    QVERIFY(consoleSends(ORVANE_MSG_ON_AIR, onAir));
    // Only index 2 is set, so module 3 must read as on and module 1 as off.
    const int32_t on[8] = {0, 0, 1, 0, 0, 0, 0, 0};
    QVERIFY(consoleSends(ORVANE_MSG_MODULE_ON, on));
    const int32_t phone = 1;
    QVERIFY(consoleSends(ORVANE_MSG_TEL_RING, phone));
    // One frame is run by hand so the meter names are checked after the new levels have been
    // through it.
    w->frames().frame();

    const struct
    {
        QObject *object;
        const char *name;
    } expected[] = {
        {ui("label_onair1"), "On air 1, lit"},
        {ui("label_onair2"), "On air 2, off"},
        {ui("label_telring"), "Telephone, lit"},
        {w->lampColumn().nonStopButton(), "Non-stop, off"},
        {w->moduleStrip().button(2), "Module 3, on, LINE"},
        {w->moduleStrip().button(0), "Module 1, off, LINE"},
        {ui("ProgLeft"), "Programme left, \u221212 dB"},
        {ui("ProgRight"), "Programme right, +3 dB"},
        {ui("CrmLeft"), "Control room left, \u221230 dB"},
        {ui("CrmRight"), "Control room right, 0 dB"},
    };
    // The names hold a real minus sign (U+2212), hence the decoding from UTF-8.
    for (const auto &e : expected)
        QCOMPARE(nameOf(e.object), QString::fromUtf8(e.name));

    // The level is in the name only: a value would bring the bridge's
    // "Increase" and "Decrease" actions, which do nothing.
    QVERIFY(!QAccessible::queryAccessibleInterface(ui("ProgLeft"))->valueInterface());

    // Lost again: the window says so.
    w->link().expire();
    // Compared without waiting: the description has to change within expire() itself.
    QCOMPARE(QAccessible::queryAccessibleInterface(w.get())->text(QAccessible::Description),
             QStringLiteral("No console"));
    // The console never sent an off message for this lamp; losing the link alone must put it out.
    QCOMPARE(nameOf(ui("label_onair1")), QStringLiteral("On air 1, off"));
}

// Lets the role travel in a QVariant, which the test data column and QFETCH need; it has to
// precede their first use.
Q_DECLARE_METATYPE(QAccessible::Role)

void tst_Accessibility::roles_data()
{
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QAccessible::Role>("role");
    QTest::addColumn<QString>("onTheBus");
    QTest::addColumn<bool>("pressable");

    // What a Linux desktop's screen reader is told, through Qt's bridge:
    // Qt's own roles of a meter and a clock would reach it as "unknown", a
    // widget that draws its text itself as a "filler".
    const QString label = QStringLiteral("label");
    const QString button = QStringLiteral("push button");
    QTest::newRow("window") << "MainWindow" << QAccessible::Window << "frame" << false;
    QTest::newRow("meter") << "ProgLeft" << QAccessible::StaticText << label << false;
    QTest::newRow("analog clock") << "AnalogClock" << QAccessible::StaticText << label << false;
    QTest::newRow("digital clock") << "DigitalClock" << QAccessible::StaticText << label << false;
    QTest::newRow("clock warning") << "clockWarning" << QAccessible::StaticText << label << false;
    QTest::newRow("peak readout") << "peakReadoutProgramme" << QAccessible::StaticText << label
                                  << false;
    QTest::newRow("overs") << "overControlRoom" << QAccessible::StaticText << label << false;
    QTest::newRow("lamp") << "label_onair1" << QAccessible::StaticText << label << false;
    QTest::newRow("microphone time")
        << "label_mictime" << QAccessible::StaticText << label << false;
    QTest::newRow("caption") << "label_src_1" << QAccessible::StaticText << label << false;
    QTest::newRow("link banner") << "linkBanner" << QAccessible::StaticText << label << false;
    QTest::newRow("heading") << "proglabel" << QAccessible::StaticText << label << false;
    QTest::newRow("footer") << "footerlabel" << QAccessible::StaticText << label << false;
    // This row, "nonstop" and "module 4" carry keys that roles() maps to accessors, not names to
    // search for.
    QTest::newRow("settings") << "settings" << QAccessible::Button << button << true;
    QTest::newRow("non-stop") << "nonstop" << QAccessible::Button << button << true;
    QTest::newRow("module") << "module 4" << QAccessible::Button << button << true;
    QTest::newRow("announcer") << "announcer" << QAccessible::Notification << "notification"
                               << false;
}

void tst_Accessibility::roles()
{
    QFETCH(QString, objectName);
    QFETCH(QAccessible::Role, role);
    QFETCH(QString, onTheBus);
    QFETCH(bool, pressable);

    // The window needs its own branch because findChild searches descendants only, never the
    // object it is called on.
    QObject *object = objectName == QLatin1String("settings")   ? w->lampColumn().settingsButton()
                      : objectName == QLatin1String("nonstop")  ? w->lampColumn().nonStopButton()
                      : objectName == QLatin1String("module 4") ? w->moduleStrip().button(3)
                      : objectName == w->objectName()           ? w.get()
                                                      : w->findChild<QObject *>(objectName);
    QVERIFY(object);
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(object);
    QCOMPARE(face->role(), role);
    QCOMPARE(busRole(face->role()), onTheBus);
    QVERIFY(!face->valueInterface());
    QAccessibleActionInterface *actions = face->actionInterface();
    // A missing action interface counts as not pressable, so labels pass without one, while a
    // button must offer the press action.
    QCOMPARE(actions && actions->actionNames().contains(QAccessibleActionInterface::pressAction()),
             pressable);
    // Focus follows the same column: buttons can take it, and everything else must stay out of the
    // tab order.
    QCOMPARE(face->state().focusable, pressable);
    // No button has the focus from the start.
    QVERIFY(!face->state().focused);
}

// Told at once, whatever has the focus: the link lost and back.
void tst_Accessibility::linkAnnounced()
{
    ZELAnnouncer *announcer = &w->screenReader().announcer();
    announcer->setGap(0);
    // Connected before the first report, so the announcement that report causes is counted.
    QSignalSpy told(announcer, &ZELAnnouncer::announced);
    const float levels[6] = {-12.2f, 3.4f, 0, 0, -30.0f, -0.4f};
    QVERIFY(consoleSends(ORVANE_MSG_LEVELS, levels));
    QTRY_COMPARE(told.count(), 1);
    QCOMPARE(told.at(0).at(0).toString(), QStringLiteral("Console connected"));
    P::stopTimers(*w);
    // More levels are no news.
    QVERIFY(consoleSends(ORVANE_MSG_LEVELS, levels));
    w->link().expire();
    QTRY_COMPARE(told.count(), 2);
    // Also proves the repeated levels stayed silent: had they been announced, entry 1 would be
    // that message and not the loss.
    QCOMPARE(told.at(1).at(0).toString(), QStringLiteral("Console link lost"));
    QCOMPARE(announcer->shownText(), QStringLiteral("Console link lost"));
}

// Supplies main() with an application object; the moc include after it is needed because the
// Q_OBJECT class is defined in a source file.
QTEST_MAIN(tst_Accessibility)
#include "tst_accessibility.moc"
